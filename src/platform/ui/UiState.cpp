#include "platform/ui/UiState.h"

#include "platform/base/ResetHooks.h"
#include "platform/ui/AnimationInternal.h"
#include "platform/ui/GestureDispatcher.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Responder.h"

namespace ui {

// Registers one reset hook for the view layer's process-wide state, cleared in a fixed order.
void ensureUiResetHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::addResetHook([] {
        anim::resetAll();
        GestureDispatcher::reset();
        // The first responder resigns before the keyboard is reset, so its resign path still
        // reaches a live keyboard state.
        if (auto* first = Responder::currentFirstResponder()) first->resignFirstResponder();
        Keyboard::shared().reset();
        Pasteboard::general().clear();
    });
}

}  // namespace ui
