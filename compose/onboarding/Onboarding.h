#pragma once
// The onboarding's first screen: the carousel of sample pictures with the prompt of the one
// in the middle, which a tap copies, and "Continue" to the second screen.

#include "compose/onboarding/Carousel.h"
#include "compose/onboarding/OnboardingLayout.h"
#include "platform/views/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class Artwork;
class SystemServices;

class Onboarding : public ViewController, public CarouselDelegate {
public:
    static constexpr const char* kCopiedMessage = "Copied to clipboard!";

    // The eight samples from the app's artwork, in carousel order.
    static std::vector<CarouselEntry> samples(Artwork& artwork);

    // `makeNext` makes the second screen, pushed by "Continue".
    Onboarding(std::vector<CarouselEntry> samples, SystemServices& services,
               std::function<std::shared_ptr<ViewController>()> makeNext);
    ~Onboarding() override;

    // The middle sample's prompt, and the carousel (weak; none before the view loads).
    Label* prompt() const;
    Carousel* carousel() const;

    // The prompt to the clipboard, with a short confirmation.
    void copy();
    // The second screen, pushed onto the onboarding's stack.
    void continueOnboarding();

    Label* carouselPromptLabel() override { return prompt(); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::vector<CarouselEntry> samples_;
    SystemServices& services_;
    std::function<std::shared_ptr<ViewController>()> makeNext_;
    std::weak_ptr<OnboardingLayout> layout_;
};

} // namespace qm
