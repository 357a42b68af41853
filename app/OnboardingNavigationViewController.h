#pragma once
// The navigation stack the onboarding runs in. When it is about to go away, however it is
// left, the onboarding counts as shown.

#include "platform/views/NavigationController.h"

namespace qm {

class UserDefaults;

class OnboardingNavigationViewController : public NavigationController {
public:
    OnboardingNavigationViewController(std::shared_ptr<ViewController> root, UserDefaults& defaults);

protected:
    void viewWillDisappear(bool animated) override;

private:
    UserDefaults& defaults_;
};

} // namespace qm
