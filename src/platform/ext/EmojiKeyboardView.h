#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Button;
}

namespace ext {

struct EmojiEntry;

// The emoji keyboard's panel: a page of small emoji or of big ones, the two page tabs, a
// delete key and the send key "发送".
class EmojiKeyboardView : public ui::View {
public:
    struct Keys {
        std::function<void(const EmojiEntry&)> choose;
        std::function<void()> send;
        std::function<void()> deleteBackward;
    };
    EmojiKeyboardView(const gfx::Rect& frame, Keys keys);
    ~EmojiKeyboardView() override;

    // The page on show: 1 small emoji, 2 big ones.
    int page() const { return page_; }
    void showPage(int kind);
    // The key of an emoji on the page on show, or nullptr.
    std::shared_ptr<ui::Button> keyForCode(const std::string& code) const;
    const std::shared_ptr<ui::Button>& sendKey() const { return sendKey_; }
    const std::shared_ptr<ui::Button>& deleteKey() const { return deleteKey_; }
    const std::shared_ptr<ui::Button>& smallTab() const { return smallTab_; }
    const std::shared_ptr<ui::Button>& bigTab() const { return bigTab_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "EmojiKeyboardView"; }

private:
    std::shared_ptr<ui::Button> makeTab(const std::string& title, int kind);

    Keys keys_;
    int page_ = 1;
    std::vector<std::pair<const EmojiEntry*, std::shared_ptr<ui::Button>>> keysOnPage_;
    std::shared_ptr<ui::View> pageView_;
    std::shared_ptr<ui::Button> smallTab_, bigTab_, deleteKey_, sendKey_;
};

}  // namespace ext
