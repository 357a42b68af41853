#include "compose/onboarding/Onboarding_2Layout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

namespace {
constexpr double kDiceSide = 40;
} // namespace

Onboarding_2Layout::Onboarding_2Layout()
{
    setRestorationIdentifier("onboarding2");
    setBackgroundColor(paletteColor("Black"));

    title->setText("Imagine your first picture");
    title->setFont(FontTable::shared().font("Gelion-SemiBold", 28));
    title->setTextColor(paletteColor("White"));
    title->setNumberOfLines(2);
    title->setUserInteractionEnabled(false);
    addSubview(title);
    subtitle->setText("Describe it in a few words, or roll the dice for an idea.");
    subtitle->setFont(FontTable::shared().font("Gelion Regular", 15));
    subtitle->setTextColor(paletteColor("Gray70"));
    subtitle->setNumberOfLines(2);
    subtitle->setUserInteractionEnabled(false);
    addSubview(subtitle);

    panel->setBackgroundColor(paletteColor("Block"));
    panel->layer().setCornerRadius(16);
    panel->layer().setContinuousCorners(true);
    addSubview(panel);
    // The outline: the accent gradient, shown where the glow passes.
    searchAnimHandle->setFirstColor(paletteColor("Gradient_1"));
    searchAnimHandle->setSecondColor(paletteColor("Gradient_2"));
    searchAnimHandle->setIsStroke(true);
    searchAnimHandle->setCornerR(16);
    searchAnimHandle->setStrokeW(2);
    searchAnimHandle->setUserInteractionEnabled(false);
    addSubview(searchAnimHandle);
    panel->addSubview(promptBox);
    panel->addSubview(ideasB);
    generateB->setRestorationIdentifier("generateB");
    addSubview(generateB);
}

void Onboarding_2Layout::layoutSubviews()
{
    const Rect b = bounds();
    const EdgeInsets safe = safeAreaInsets();
    const double width = std::max(0.0, b.size.width - 2 * kMargin);

    const double titleHeight = title->sizeThatFits({width, 0}).height;
    const double subtitleHeight = subtitle->sizeThatFits({width, 0}).height;

    // From the bottom up: Generate, lifted above the keyboard.
    const double bottom = b.size.height - safe.bottom - kMargin - constraintBottom.value();
    generateB->setFrame({kMargin, bottom - PrimaryPill::kHeight, width, PrimaryPill::kHeight});
    const double textWidth = std::max(0.0, width - 2 * kPanelPadding);
    const double textHeight = promptBox->fitHeight(textWidth);
    const double panelHeight = kPanelPadding + textHeight + 8 + kDiceSide + 12;

    // The title, its line and the prompt box sit together in the middle of the room above
    // Generate (a desktop has no keyboard to fill it); with little room they start at the top.
    const double roomTop = safe.top + 48;
    const double roomBottom = generateB->frame().minY() - 24;
    const double group = titleHeight + 8 + subtitleHeight + 24 + panelHeight;
    const double groupTop = std::max(roomTop, roomTop + (roomBottom - roomTop - group) / 2);
    title->setFrame({kMargin, groupTop, width, titleHeight});
    subtitle->setFrame({kMargin, title->frame().maxY() + 8, width, subtitleHeight});

    // Under the subtitle; the prompt box scrolls its text when it has less room.
    const double panelTop = subtitle->frame().maxY() + 24;
    const double shown = std::max(kDiceSide + 2 * kPanelPadding, roomBottom - panelTop);
    const double fitted = std::min(panelHeight, shown);
    panel->setFrame({kMargin, panelTop, width, fitted});
    searchAnimHandle->setFrame(panel->frame());
    ideasB->setFrame({width - 12 - kDiceSide, fitted - 12 - kDiceSide, kDiceSide, kDiceSide});
    promptBox->setFrame({kPanelPadding, kPanelPadding, textWidth, std::max(0.0, ideasB->frame().minY() - 8 - kPanelPadding)});
}

} // namespace qm
