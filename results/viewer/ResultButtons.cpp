/*
 * Defines three button styles used in the viewers: a round translucent icon button, an icon with a
 * caption under it, and a bordered pill with a title. Icons come from the shared icon table at a
 * fixed scale. Each class sets its look in the constructor and places or reshapes its parts in
 * layoutSubviews.
 */
#include "results/viewer/ResultButtons.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

namespace qm {
namespace {

constexpr double kIconScale = 3; // sharp at every window scale we run at

Picture icon(std::string_view name, double side)
{
    // The icon is asked for as a square of the given side, rendered at kIconScale.
    return Icons::shared().named(name, Size{side, side}, kIconScale);
}

} // namespace

RoundIconButton::RoundIconButton(std::string_view name)
{
    setFrame({0, 0, kSide, kSide});
    setImage(icon(name, 22));
    setBackgroundColor(Color::white(1, 0.16));
    layer().setContinuousCorners(true);
}

bool RoundIconButton::pointInside(Point point, const Event* event)
{
    (void)event;
    Rect b = bounds();
    // The touch area grows, centred on the button, until it is at least kTouchSide on each axis; a
    // button already larger than that gets a margin of 0, not an inset.
    double dx = std::max(0.0, (kTouchSide - b.width()) / 2), dy = std::max(0.0, (kTouchSide - b.height()) / 2);
    return b.insetBy(-dx, -dy).contains(point);
}

void RoundIconButton::layoutSubviews()
{
    Button::layoutSubviews();
    // Half the shorter side makes a square frame a circle and any other frame a capsule, and this
    // is recomputed on every layout so a resize keeps the shape.
    layer().setCornerRadius(std::min(bounds().width(), bounds().height()) / 2);
}

CaptionIconButton::CaptionIconButton(std::string_view name, std::string caption)
    : caption_(std::make_shared<Label>()), icon_(std::make_shared<ImageView>(icon(name, kIconSide)))
{
    setBackgroundColor(Color::clear());
    layer().setCornerRadius(12);
    layer().setContinuousCorners(true);
    caption_->setText(std::move(caption));
    caption_->setFont(FontTable::shared().font("Gelion-Medium", 12));
    caption_->setTextColor(paletteColor("Gray70"));
    caption_->setTextAlignment(TextAlignment::Center);
    caption_->setUserInteractionEnabled(false);
    icon_->setContentMode(ContentMode::AspectFit);
    icon_->setUserInteractionEnabled(false);
    // The label first: the press flash colours a leading label's text.
    addSubview(caption_);
    addSubview(icon_);
}

void CaptionIconButton::layoutSubviews()
{
    Rect b = bounds();
    double captionHeight = 16, gap = 4;
    // The icon, a 4-point gap and the 16-high caption are stacked as one block centred vertically
    // in the button.
    double top = b.midY() - (kIconSide + gap + captionHeight) / 2;
    icon_->setFrame({b.midX() - kIconSide / 2, top, kIconSide, kIconSide});
    caption_->setFrame({0, top + kIconSide + gap, b.width(), captionHeight});
}

void CaptionIconButton::stateDidChange()
{
    // Disabled wins over highlighted (0.4, then 0.6 when pressed, else 1), and the icon and
    // caption fade together because the button's own background is clear.
    double alpha = !isEnabled() ? 0.4 : isHighlighted() ? 0.6 : 1;
    icon_->setAlpha(alpha);
    caption_->setAlpha(alpha);
}

SecondaryPill::SecondaryPill(std::string title)
{
    setFrame({0, 0, 120, kHeight});
    setTitle(std::move(title));
    setFont(FontTable::shared().font("Gelion-Medium", 15));
    setTitleColor(paletteColor("Label"));
    setBackgroundColor(paletteColor("Block 2"));
    // Half the height rounds both ends of the pill.
    setCornerRadius(kHeight / 2);
    setBorderWidth(1);
    setBorderColor(paletteColor("Stroke"));
    setHighLightColor(paletteColor("Gray15"));
}

// The width the title needs plus 24 points on each side, for callers that size the pill to its
// title.
double SecondaryPill::fittingWidth() const { return intrinsicContentSize().width + 48; }

} // namespace qm
