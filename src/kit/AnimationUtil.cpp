/*
 * Plays a short pulse on a view: it grows to 1.2×, shrinks to 0.9×, then settles back at identity.
 * Each stage starts in the previous stage's completion, about 0.4 s in all including the 0.05 s
 * delay.
 */
#include "kit/AnimationUtil.h"

#include "platform/gfx/AffineTransform.h"
#include "platform/ui/View.h"

void AnimationUtil::twinkleLikeAnimation(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    // Starting from identity means a pulse begun during an earlier one always starts from rest.
    view->setTransform(gfx::AffineTransform());
    // The completions hold the view only weakly; if the view is gone or a stage was interrupted,
    // the chain stops and the view keeps its last transform.
    std::weak_ptr<ui::View> weak = view;
    ui::View::animate(
        0.15, 0.05, ui::AnimationOptionCurveEaseIn,
        [&view] { view->setTransform(gfx::AffineTransform::makeScale(1.2, 1.2)); },
        [weak](bool finished) {
            auto grown = weak.lock();
            if (!finished || !grown) return;
            ui::View::animate(
                0.15, 0, ui::AnimationOptionCurveEaseOut,
                [&grown] { grown->setTransform(gfx::AffineTransform::makeScale(0.9, 0.9)); },
                [weak](bool finished) {
                    auto shrunk = weak.lock();
                    if (!finished || !shrunk) return;
                    ui::View::animate(0.05, 0, ui::AnimationOptionCurveEaseOut,
                                      [&shrunk] { shrunk->setTransform(gfx::AffineTransform()); });
                });
        });
}
