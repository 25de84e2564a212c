/*
 * Builds a text-only overlay on a view and schedules its own delayed hide.
 */
#include "kit/TimedTextHUD.h"

#include "platform/gfx/Font.h"
#include "platform/ui/ProgressHUD.h"

std::shared_ptr<ui::ProgressHUD> TimedTextHUD::show(ui::View* view, const std::string& text, double seconds,
                                                    double systemFontSize) {
    if (!view) return nullptr;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setLabelText(text);
    if (systemFontSize > 0) hud->setLabelFont(gfx::Font::system(systemFontSize));
    // This is set before the hide is scheduled, so the delayed, animated hide also takes the
    // overlay off `view`.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, seconds);
    return hud;
}
