/*
 * Shows the account pages' messages through the toolkit's overlays and alerts. Text overlays go
 * through TimedTextHUD in kFontSize and spinners through ProgressHUD. Both alerts are built with
 * no delegate, shown at once, and returned to the caller.
 */
#include "account/AccountMessages.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "kit/TimedTextHUD.h"

// The overlay goes on the parent's view, not the page's. With no parent, or a parent whose view is
// not loaded, nothing is shown and no handle comes back.
void AccountMessages::showToast(ui::ViewController& page, const std::string& text) {
    auto parent = page.parentViewController();
    if (!parent || !parent->isViewLoaded()) return;
    showText(parent->view().get(), text, kToastSeconds);
}

std::shared_ptr<ui::ProgressHUD> AccountMessages::showText(ui::View* view, const std::string& text, double seconds) {
    // Every text overlay shares kFontSize. A null view is passed on to TimedTextHUD unchecked.
    return TimedTextHUD::show(view, text, seconds, kFontSize);
}

std::shared_ptr<ui::ProgressHUD> AccountMessages::showSpinner(ui::View* view, double hideAfter) {
    if (!view) return nullptr;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ui::ProgressHUDMode::Indeterminate);
    hud->setRemoveFromSuperViewOnHide(true);
    // With hideAfter at 0 or below, the spinner stays until the caller hides the returned handle.
    // Hiding then also takes it off the view.
    if (hideAfter > 0) hud->hide(true, hideAfter);
    return hud;
}

std::shared_ptr<ui::AlertView> AccountMessages::showRefusal(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("信息", message, std::weak_ptr<ui::AlertViewDelegate>(), "我知道啦~");
    alert->show();
    return alert;
}

std::shared_ptr<ui::AlertView> AccountMessages::showInputAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定");
    alert->show();
    return alert;
}

gfx::Color AccountMessages::coral() { return gfx::Color::fromRGB255(247, 114, 110); }
