/*
 * Subclasses the navigation stack only to record, in the given user defaults, that the onboarding
 * was shown once the stack begins to disappear.
 */
#include "app/OnboardingNavigationViewController.h"

#include "app/StoredKeys.h"
#include "platform/foundation/Log.h"

namespace qm {

OnboardingNavigationViewController::OnboardingNavigationViewController(std::shared_ptr<ViewController> root,
                                                                       UserDefaults& defaults)
    : NavigationController(std::move(root)), defaults_(defaults)
{
}

void OnboardingNavigationViewController::viewWillDisappear(bool animated)
{
    NavigationController::viewWillDisappear(animated);
    // A failed write is only logged, so the onboarding may show again at the next launch.
    if (auto stored = keys::write(keys::didOnboard, true, defaults_); !stored)
        logWarning("could not store that the onboarding was shown: " + stored.error().message);
}

} // namespace qm
