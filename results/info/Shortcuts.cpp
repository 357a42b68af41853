/*
 * Gives keyboard shortcuts the same preconditions as touches: whether a screen is the one in
 * front, and whether a control could currently be pressed.
 */
#include "results/info/Shortcuts.h"

#include "platform/views/NavigationController.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

namespace qm {

bool isFrontScreen(ViewController& screen)
{
    // An unloaded view, one outside any window, or a screen with something presented over it, is
    // never in front.
    if (!screen.isViewLoaded() || !screen.view()->window() || screen.presentedViewController())
        return false;
    const ViewController* shown = &screen;
    if (NavigationController* nav = screen.navigationController()) {
        if (nav->topViewController() != &screen || nav->isTransitioning())
            return false;
        // Inside a navigation stack, the container is what gets presented or dismissed, so its
        // state is the one checked below.
        shown = nav;
    }
    return !shown->isBeingPresented() && !shown->isBeingDismissed();
}

bool canPress(const View& control)
{
    if (!control.window())
        return false;
    // Walks from the control up to the root view; a single hidden, zero-alpha or non-interactive
    // ancestor blocks the press.
    for (const View* v = &control; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0 || !v->isUserInteractionEnabled())
            return false;
    return true;
}

} // namespace qm
