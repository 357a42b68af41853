/*
 * Styles a button as CustomView does, through the shared styled helpers, and swaps the bglayer's
 * colour while the button is pressed. The background is taken over when the button joins a
 * superview. Drawing clears the button's own background and rebuilds the corners, border, gradient
 * and shadow. A size change found at layout asks for another draw.
 */
#include "ui/styled/CustomButton.h"

#include "ui/styled/CustomView.h"

namespace qm {

CustomButton::CustomButton() = default;
CustomButton::CustomButton(const Rect& frame) : CustomButton() { setFrame(frame); }

void CustomButton::didMoveToSuperview()
{
    Button::didMoveToSuperview();
    if (!superview())
        return;
    // Only a non-clear background is returned, so a second move keeps the colour saved the first
    // time.
    if (auto colour = styled::takeBackground(*this, *bglayer_, tookBackground_))
        savedBackgroundColor_ = *colour;
}

void CustomButton::stateDidChange()
{
    Button::stateDidChange();
    // Only a change in highlight does anything; other state changes leave bglayer alone.
    if (isHighlighted() == wasHighlighted_)
        return;
    wasHighlighted_ = isHighlighted();
    if (highLightColor_ == Color::clear())
        return;
    // The background shows on bglayer, above the button's own (which drawing clears),
    // so the pressed colour goes there too.
    bglayer_->setBackgroundColor(isHighlighted() ? highLightColor_ : savedBackgroundColor_);
    setNeedsDisplay();
}

void CustomButton::layoutSubviews()
{
    Button::layoutSubviews();
    if (bounds().size != drawnSize_)
        setNeedsDisplay();
}

void CustomButton::draw(const Rect& rect)
{
    Button::draw(rect);
    drawnSize_ = bounds().size;
    // The bglayer now carries the background, so the button's own colour is cleared on every draw.
    setBackgroundColor(Color::clear());
    styled::applyCornersAndBorder(*this, *bglayer_, cornerRadius_, borderWidth_, borderColor_);
    if (gradientStart_ != Color::clear() || gradientEnd_ != Color::clear()) {
        // No locations: the two colours spread evenly.
        gradient_->setColors({gradientStart_, gradientEnd_});
        gradient_->setFrame(bounds());
        bglayer_->insertSublayer(gradient_, 0);
    }
    if (shadowColor_ != Color::clear())
        styled::applyShadow(*this, shadowColor_, shadowRadius_, shadowRadius_);
}

} // namespace qm
