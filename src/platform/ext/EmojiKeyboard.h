#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ext/EmojiText.h"

namespace ui {
class TextView;
}

namespace ext {

struct EmojiEntry;

class EmojiKeyboardDelegate {
public:
    virtual ~EmojiKeyboardDelegate() = default;
    // An emoji was chosen (the keyboard has put it into the attached input already).
    virtual void didSelectEmoji(const EmojiEntry& emoji) {}
    virtual void didSelectTipEmoji(const EmojiEntry& emoji) {}
    // The keyboard's own send key.
    virtual void didSendWithInput(ui::TextView& input) {}
    // A tap outside the keyboard, on the input (the keyboard has switched back already).
    virtual void tapOverlay() {}
};

// The emoji-keyboard component: set up at start-up; its keyboard is attached to a text input
// and switched back; its local parser turns the plain-text form into items.
class EmojiKeyboard {
public:
    virtual ~EmojiKeyboard() = default;
    static std::shared_ptr<EmojiKeyboard> shared();
    static void install(std::shared_ptr<EmojiKeyboard> keyboard);

    virtual void setAppId(const std::string& appId, const std::string& secret) = 0;
    virtual void setMode(int mode) = 0;
    virtual void setDelegate(std::weak_ptr<EmojiKeyboardDelegate> delegate) = 0;

    virtual void showEmojiKeyboard(const std::shared_ptr<ui::TextView>& input) = 0;
    virtual void switchToDefaultKeyboard(const std::shared_ptr<ui::TextView>& input) = 0;
    virtual bool isEmojiKeyboardShown() const = 0;

    // The local parser: the completion runs before this returns.
    virtual void parse(std::string_view plain, const std::function<void(const std::vector<EmojiItem>&)>& completion) = 0;
    // The same, delivered on a later turn of the main run loop.
    virtual void parseLater(std::string plain, std::function<void(const std::vector<EmojiItem>&)> completion) = 0;
};

}  // namespace ext
