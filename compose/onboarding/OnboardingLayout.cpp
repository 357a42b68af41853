#include "compose/onboarding/OnboardingLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

namespace {
constexpr double kMargin = 24;
constexpr double kMiddleShare = 0.7; // of the width, for the middle sample at most
} // namespace

OnboardingLayout::OnboardingLayout(std::vector<CarouselEntry> samples)
    : carousel(std::make_shared<Carousel>(std::move(samples)))
{
    setRestorationIdentifier("onboarding1");
    setBackgroundColor(paletteColor("Black"));
    addSubview(carousel);

    prompt->setRestorationIdentifier("onboardingPrompt");
    prompt->setFont(FontTable::shared().font("Gelion-Medium", 16));
    prompt->setTextColor(paletteColor("White"));
    prompt->setTextAlignment(TextAlignment::Center);
    prompt->setNumberOfLines(3);
    prompt->setUserInteractionEnabled(true);
    addSubview(prompt);

    hint->setText("Tap the prompt to copy it");
    hint->setFont(FontTable::shared().font("Gelion-Medium", 12));
    hint->setTextColor(paletteColor("Gray70"));
    hint->setTextAlignment(TextAlignment::Center);
    hint->setUserInteractionEnabled(false);
    addSubview(hint);

    continueB->setRestorationIdentifier("continueB");
    addSubview(continueB);
}

void OnboardingLayout::layoutSubviews()
{
    const Rect b = bounds();
    const EdgeInsets safe = safeAreaInsets();
    const double usable = b.size.height - safe.top - safe.bottom;
    // The upper 60 % holds the carousel; on a wide window its height is capped so the
    // neighbours of the middle sample still peek in at the sides.
    const double region = std::max(0.0, usable * 0.6 - 16);
    const double height = std::min(region, kMiddleShare * b.size.width * 300 / 226);
    carousel->setFrame({0, safe.top + 16 + (region - height) / 2, b.size.width, height});

    const double textWidth = std::max(0.0, b.size.width - 2 * kMargin);
    const double pillTop = b.size.height - safe.bottom - kMargin - PrimaryPill::kHeight;
    continueB->setFrame({kMargin, pillTop, textWidth, PrimaryPill::kHeight});

    const double promptTop = carousel->frame().maxY() + 24;
    // Room for three lines whatever the sample: the prompt changes as the carousel moves.
    prompt->setFrame({kMargin, promptTop, textWidth, 3 * 22.0});
    hint->setFrame({kMargin, prompt->frame().maxY() + 8, textWidth, 16});
}

} // namespace qm
