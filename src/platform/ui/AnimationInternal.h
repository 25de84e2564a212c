#pragma once
#include <string_view>

namespace ui {
class Layer;
namespace anim {

// Called by a layer setter of an animatable property: inside a view animation block the
// change joins that animation.
void noteChange(Layer* layer, std::string_view property);
// Stops the view animations running on the layer (completions get finished = false).
void interruptAll(Layer* layer);
// The layer is going away: forget it without touching its animations' completions.
void forget(Layer* layer);
// Drops every running animation and open block without calling completions.
void resetAll();

}  // namespace anim
}  // namespace ui
