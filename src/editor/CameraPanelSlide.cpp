/*
 * Animates an editor panel's item strip in and out while the panel fades, and derives square item
 * sizes from the strip height. Both animations take weak references, so a strip, view or panel
 * released meanwhile is skipped rather than touched.
 */
#include "editor/CameraPanelSlide.h"

#include "platform/base/Weak.h"
#include "platform/ui/CollectionView.h"

namespace editor {

void panelSlideIn(ui::ViewController& panel, ui::CollectionView& strip, double height) {
    // Starts from the strip's resting frame and a hidden panel; the animation then lifts the strip
    // by one strip height, e.g. from y = h up to y = 0.
    strip.setTransform(gfx::AffineTransform::identity());
    panel.view()->setAlpha(0);
    auto weakStrip = std::weak_ptr<ui::View>(strip.shared_from_this());
    auto weakView = std::weak_ptr<ui::View>(panel.view());
    ui::View::animate(0.2, 0, ui::AnimationOptionCurveEaseOut, [weakStrip, weakView, height] {
        if (auto s = weakStrip.lock()) s->setTransform(gfx::AffineTransform::makeTranslation(0, -height));
        if (auto v = weakView.lock()) v->setAlpha(1);
    });
}

void panelSlideOut(ui::ViewController& panel, ui::CollectionView& strip, double height, std::function<void()> done) {
    strip.setTransform(gfx::AffineTransform::makeTranslation(0, -height));
    panel.view()->setAlpha(1);
    auto weakStrip = std::weak_ptr<ui::View>(strip.shared_from_this());
    auto weakView = std::weak_ptr<ui::View>(panel.view());
    auto weakPanel = std::weak_ptr<ui::ViewController>(panel.shared_from_this());
    ui::View::animate(
        0.2, 0, ui::AnimationOptionCurveEaseIn,
        [weakStrip, weakView] {
            if (auto s = weakStrip.lock()) s->setTransform(gfx::AffineTransform::identity());
            if (auto v = weakView.lock()) v->setAlpha(0);
        },
        [weakPanel, done = std::move(done)](bool) {
            // If the panel is already gone when the animation ends, neither `done` nor the removal
            // runs.
            auto p = weakPanel.lock();
            if (!p) return;
            if (done) done();
            // `done` runs before the view leaves, so the callback still sees the panel attached.
            p->view()->removeFromSuperview();
            p->removeFromParentViewController();
        });
}

// For height 300 the inset is 60 and the side 180; for height 150 the side would be 90, so it is
// raised to 100 and the inset becomes 25.
PanelSizing panelSquareSizing(double height) {
    PanelSizing s;
    s.inset = 0.2 * height;
    s.side = height - 2 * s.inset;
    if (s.side < 100) {
        s.side = 100;
        s.inset = (height - 100) / 2;
    }
    return s;
}

}  // namespace editor
