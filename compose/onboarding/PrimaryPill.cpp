/*
 * Builds the pill from a gradient fill behind a centred title. Neither child takes touches, so the
 * control receives them. The corner radius is half of kHeight, so a 52-point pill has fully round
 * ends.
 */
#include "compose/onboarding/PrimaryPill.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

namespace qm {

PrimaryPill::PrimaryPill(std::string title)
{
    fill->setFirstColor(paletteColor("Gradient_1"));
    fill->setSecondColor(paletteColor("Gradient_2"));
    fill->setStartPoint({0, 50});
    fill->setEndPoint({100, 50});
    fill->setUserInteractionEnabled(false);
    addSubview(fill);
    titleLabel->setText(std::move(title));
    titleLabel->setFont(FontTable::shared().font("Gelion-SemiBold", 17));
    titleLabel->setTextColor(paletteColor("Black"));
    titleLabel->setTextAlignment(TextAlignment::Center);
    titleLabel->setUserInteractionEnabled(false);
    addSubview(titleLabel);
    layer().setCornerRadius(kHeight / 2);
    layer().setContinuousCorners(true);
    // Clipping keeps the fill inside the rounded corners.
    setClipsToBounds(true);
}

void PrimaryPill::layoutSubviews()
{
    fill->setFrame(bounds());
    titleLabel->setFrame(bounds().insetBy(16, 0));
}

// Highlighting drops the alpha to 0.8; any other state restores 1.0.
void PrimaryPill::stateDidChange() { setAlpha(isHighlighted() ? 0.8 : 1.0); }

} // namespace qm
