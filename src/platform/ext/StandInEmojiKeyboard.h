#pragma once
#include <memory>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/ext/EmojiKeyboard.h"

namespace ui {
class Control;
}

namespace ext {

class EmojiKeyboardView;

// The emoji keyboard on this system: a panel of the table's emoji where the on-screen
// keyboard sits, over the input's window; a tap on the input itself (the overlay) switches
// back to the system keyboard. Everything is local.
class StandInEmojiKeyboard : public EmojiKeyboard, public std::enable_shared_from_this<StandInEmojiKeyboard> {
public:
    StandInEmojiKeyboard();
    ~StandInEmojiKeyboard() override;

    void setAppId(const std::string& appId, const std::string& secret) override;
    void setMode(int mode) override;
    void setDelegate(std::weak_ptr<EmojiKeyboardDelegate> delegate) override;
    void showEmojiKeyboard(const std::shared_ptr<ui::TextView>& input) override;
    void switchToDefaultKeyboard(const std::shared_ptr<ui::TextView>& input) override;
    bool isEmojiKeyboardShown() const override;
    void parse(std::string_view plain, const std::function<void(const std::vector<EmojiItem>&)>& completion) override;
    void parseLater(std::string plain, std::function<void(const std::vector<EmojiItem>&)> completion) override;

    std::shared_ptr<EmojiKeyboardView> keyboardView() const { return view_; }
    std::shared_ptr<ui::Control> overlay() const { return overlay_; }
    int mode() const { return mode_; }

    // ---- the panel's keys
    void choose(const EmojiEntry& emoji);
    void send();
    void deleteBackward();
    void overlayTapped();

private:
    void takeDown();

    std::weak_ptr<EmojiKeyboardDelegate> delegate_;
    std::weak_ptr<ui::TextView> input_;
    std::shared_ptr<EmojiKeyboardView> view_;
    std::shared_ptr<ui::Control> overlay_;
    base::ObserverToken keyboardHides_;
    int mode_ = 0;
};

}  // namespace ext
