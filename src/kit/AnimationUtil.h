#pragma once
#include <memory>

namespace ui {
class View;
}

// The pulse that confirms a tap on a check mark or a toggle.
class AnimationUtil {
public:
    AnimationUtil() = delete;

    // From the identity: up to 1.2 (0.15 s after 0.05 s, easing in), down to 0.9 (0.15 s,
    // easing out), back to the identity (0.05 s, easing out). A step that is cut short (a
    // second pulse on the same view) ends the pulse.
    static void twinkleLikeAnimation(const std::shared_ptr<ui::View>& view);
};
