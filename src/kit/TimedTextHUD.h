#pragma once
#include <memory>
#include <string>

namespace ui {
class ProgressHUD;
class View;
}  // namespace ui

// The one timed text overlay: a text-only HUD added to a view that hides itself (and leaves
// the view) after a number of seconds. The account pages, the sticker screens and later
// screens show their short notices with it (1.0 s, 1.2 s, 1.5 s as each screen has it).
class TimedTextHUD {
public:
    // Nothing (nullptr) without a view. `systemFontSize` above 0 sets the label's font to the
    // system font of that size; otherwise the overlay keeps its own.
    static std::shared_ptr<ui::ProgressHUD> show(ui::View* view, const std::string& text, double seconds,
                                                 double systemFontSize = 0);
};
