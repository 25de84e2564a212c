#pragma once

namespace ui {

// Registers, once, how the view layer's process-wide state (running animations, touch
// routes, the first responder) returns to its start between test cases.
void ensureUiResetHook();

}  // namespace ui
