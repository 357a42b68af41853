#pragma once
// Something that can receive touches and pass what it does not handle along the
// responder chain (view, its controller, the superview, … the window).

#include "platform/views/Touch.h"

namespace qm {

struct KeyChord;

class Responder {
public:
    virtual ~Responder() = default;
    virtual Responder* nextResponder() const { return nullptr; }

    // Keyboard focus: text inputs take it; everything else declines.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }

    // By default each passes the touches on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // A keyboard shortcut the window offers this responder; answers whether it was
    // taken. Nobody takes any by default.
    virtual bool performKeyCommand(const KeyChord& chord)
    {
        (void)chord;
        return false;
    }
};

} // namespace qm
