#pragma once
#include <memory>
#include <string>

namespace gfx {
class Color;
}
namespace ui {
class AlertView;
class AlertViewDelegate;
class ProgressHUD;
class View;
class ViewController;
}  // namespace ui

// How the account pages report: text-only overlays in the 14-pt system font that hide
// themselves, a spinner, the refusal alert "信息" / "我知道啦~" and the input alert "提示" /
// "确定".
class AccountMessages {
public:
    static constexpr const char* kNetworkMessage = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
    static constexpr double kToastSeconds = 1.0;
    static constexpr double kStepMessageSeconds = 1.5;
    static constexpr double kFontSize = 14;

    // A text overlay on the view of the page's parent (its navigation controller), hidden
    // after 1.0 s; nothing when the page has no parent view.
    static void showToast(ui::ViewController& page, const std::string& text);
    // A text overlay on `view`, hidden after `seconds`; nothing without a view.
    static std::shared_ptr<ui::ProgressHUD> showText(ui::View* view, const std::string& text, double seconds);
    // A spinner on `view`, removed when hidden; hidden after `hideAfter` seconds when that is
    // above 0, else left to the caller.
    static std::shared_ptr<ui::ProgressHUD> showSpinner(ui::View* view, double hideAfter);

    // The service's refusal: "信息" with the message and the one button "我知道啦~".
    static std::shared_ptr<ui::AlertView> showRefusal(const std::string& message);
    // A failed input: "提示" with the message and the one button "确定".
    static std::shared_ptr<ui::AlertView> showInputAlert(const std::string& message);

    // The pages' accent: red 247, green 114, blue 110 (borders, buttons, the ready resend).
    static gfx::Color coral();
};
