/*
 * Answers whether a screen is the one in front. That means it is loaded, in a window, has nothing
 * presented over it and is not being dismissed. Inside a navigation stack it must also be the top,
 * with no transition running.
 */
#include "compose/editing/Shortcuts.h"

#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

namespace qm {

bool isFrontScreen(const ViewController& screen)
{
    auto& self = const_cast<ViewController&>(screen);
    if (!screen.isViewLoaded() || !self.view()->window() || screen.presentedViewController() || screen.isBeingDismissed())
        return false;
    NavigationController* navigation = screen.navigationController();
    if (!navigation)
        return true;
    const auto& stack = navigation->viewControllers();
    return !navigation->isTransitioning() && !stack.empty() && stack.back().get() == &screen;
}

} // namespace qm
