/*
 * Routes raw touches along the responder chain and tracks the app's single first responder. Each
 * default touch handler hands the event to nextResponder, and the event is dropped where the chain
 * ends. Focus lives in one file-level pointer: a responder becomes first only after the current
 * holder agrees to resign, and a destroyed responder clears the pointer.
 */
#include "platform/ui/Responder.h"

namespace ui {
namespace {
// Non-owning pointer, so the destructor must clear it.
Responder* gFirstResponder = nullptr;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

Responder* Responder::currentFirstResponder() { return gFirstResponder; }

bool Responder::becomeFirstResponder() {
    // Already first: succeeds without running the hook again.
    if (gFirstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // If the current holder refuses to resign, it keeps focus and this request fails.
    if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
    // Set before the hook runs, so didBecomeFirstResponder already sees isFirstResponder as true.
    gFirstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    // Resigning when not first changes nothing and counts as success.
    if (gFirstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    gFirstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

Responder::~Responder() {
    // Only the pointer is cleared; didResignFirstResponder is not called here.
    if (gFirstResponder == this) gFirstResponder = nullptr;
}

}  // namespace ui
