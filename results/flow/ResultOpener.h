#pragma once
// The one way to show a result screen, and the flag that tells the result flow the advanced
// settings were opened from a result.

#include <memory>

namespace qm {

class ViewController;

// How openResult shows the screen.
enum class ResultAnimation {
    none = 0,
    animated = 1,
    // Animated exactly when the shared OpenImageValue's isAnimate is false (a fly-in from a
    // card needs no platform transition).
    unlessFlyIn = 2,
};

// Creates a result screen and shows it from `presenter`: pushed onto its navigation stack,
// or, with `presentModally` (history pictures), presented inside its own navigation
// container. Answers the result screen (shown or not).
std::shared_ptr<ViewController> openResult(ViewController& presenter, bool presentModally,
                                           ResultAnimation animation, bool isAgain, bool isOnboarding);

// The onboarding's variant: a result screen pushed without animation, marked as onboarding.
std::shared_ptr<ViewController> openOnboardingResult(ViewController& presenter);

// True while the advanced settings were opened from a result screen.
bool advancedFromResult();
void setAdvancedFromResult(bool value);

} // namespace qm
