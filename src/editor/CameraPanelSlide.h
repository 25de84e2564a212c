#pragma once
#include <functional>
#include <memory>

#include "platform/gfx/Geometry.h"
#include "platform/ui/ViewController.h"

namespace ui {
class CollectionView;
}

namespace editor {

// The editor's panels share their look in and out: the strip starts one strip height below
// its place; on the first appearance it rises into place (0.2 s, ease-out) while the panel
// fades in; `finish` lowers it again (0.2 s, ease-in) while the panel fades out, then `done`
// runs and the panel leaves its parent.
void panelSlideIn(ui::ViewController& panel, ui::CollectionView& strip, double height);
void panelSlideOut(ui::ViewController& panel, ui::CollectionView& strip, double height, std::function<void()> done);

// Square strip items for a strip of height h: a fifth of h above and below, never under 100.
struct PanelSizing {
    double side = 0;
    double inset = 0;
};
PanelSizing panelSquareSizing(double height);

}  // namespace editor
