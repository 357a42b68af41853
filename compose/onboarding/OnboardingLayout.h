#pragma once
// The onboarding's first screen: the sample carousel over the upper part, the middle
// sample's prompt under it (tap to copy), and "Continue" at the bottom.

#include "compose/onboarding/Carousel.h"
#include "compose/onboarding/PrimaryPill.h"
#include "platform/views/Label.h"

#include <memory>

namespace qm {

class OnboardingLayout : public View {
public:
    explicit OnboardingLayout(std::vector<CarouselEntry> samples);

    const std::shared_ptr<Carousel> carousel;
    const std::shared_ptr<Label> prompt = std::make_shared<Label>();
    const std::shared_ptr<Label> hint = std::make_shared<Label>();
    const std::shared_ptr<PrimaryPill> continueB = std::make_shared<PrimaryPill>("Continue");

protected:
    void layoutSubviews() override;
};

} // namespace qm
