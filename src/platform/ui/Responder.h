#pragma once
#include <memory>

#include "platform/ui/Touch.h"

namespace ui {

// The chain that raw touches and editing travel along: a view, then its view controller (for
// a controller's root view) or its superview, up to the window.
class Responder {
public:
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    // Unhandled touches go to the next responder, as on the phone.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // True when this responder is first responder afterwards.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // The first responder of the app (one text input at a time), or nullptr.
    static Responder* currentFirstResponder();

protected:
    // Hooks for text inputs (keyboard shown/hidden, editing began/ended).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
