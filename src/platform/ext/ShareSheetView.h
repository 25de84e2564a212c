#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ext/Sharing.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

namespace ext {

// The sharing component's sheet: a dimmed backdrop over the whole window and a panel at the
// bottom with one entry per platform, in the given order (rows, or a grid of icons), and
// "取消". A tap on the backdrop cancels too.
class ShareSheetView : public ui::View {
public:
    using Choose = std::function<void(const std::string& platform)>;

    ShareSheetView(const gfx::Rect& frame, ShareSheetStyle style, std::vector<std::string> platforms, Choose onChoose,
                   std::function<void()> onCancel);
    ~ShareSheetView() override;

    ShareSheetStyle style() const { return style_; }
    const std::vector<std::string>& platforms() const { return platforms_; }
    std::shared_ptr<ui::Button> buttonForPlatform(const std::string& platform) const;
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    gfx::Rect panelFrame() const;

    // Off the screen now, released on the next turn (it may be inside one of its own actions).
    void dismiss();

    // What the sheet shows for a platform.
    static std::string platformTitle(const std::string& platform);
    static gfx::Image platformIcon(const std::string& platform);

    void layoutSubviews() override;
    const char* typeName() const override { return "ShareSheetView"; }

private:
    ShareSheetStyle style_;
    std::vector<std::string> platforms_;
    Choose onChoose_;
    std::function<void()> onCancel_;
    std::shared_ptr<ui::Control> backdrop_;
    std::shared_ptr<ui::View> panel_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::vector<std::shared_ptr<ui::View>> captions_;
    std::shared_ptr<ui::Button> cancelButton_;
    bool done_ = false;
};

// A short text in a dark rounded box over the window, gone after `seconds` on the clock.
// Position: kShareToastTop / kShareToastBottom / kShareToastCenter.
std::shared_ptr<ui::View> showToast(ui::View& window, const std::string& text, int position, double seconds = 1.5);

}  // namespace ext
