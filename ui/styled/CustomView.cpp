/*
 * Holds the drawing helpers that CustomView and CustomButton share, along with CustomView itself.
 * On joining a superview the view hands its background to the bglayer. Each draw resizes the
 * bglayer to the bounds, applies corners and border, adds the gradient when either colour is set,
 * and sets a shadow when its colour is not clear. The shadow is given an explicit path, so it
 * follows the rounded bounds.
 */
#include "ui/styled/CustomView.h"

#include "platform/graphics/BezierPath.h"

#include <algorithm>

namespace qm {

namespace styled {

std::optional<Color> takeBackground(View& view, Layer& bglayer, bool& tookBefore)
{
    std::optional<Color> own = view.backgroundColor();
    bool hasColour = own && *own != Color::clear();
    // A red view moved in first: the bglayer turns red and red is returned. Moved again, its own
    // background is already clear and tookBefore is true, so the bglayer stays red and nothing is
    // returned. On a first move with no colour, the bglayer still takes the view's (empty or
    // clear) value.
    if (hasColour || !tookBefore)
        bglayer.setBackgroundColor(own);
    tookBefore = true;
    view.setBackgroundColor(Color::clear());
    return hasColour ? own : std::nullopt;
}

void applyCornersAndBorder(View& view, Layer& bglayer, double cornerRadius, double borderWidth, Color borderColor)
{
    bglayer.setFrame(view.bounds());
    // With no positive radius, the bglayer is not clipped and the corners stay as they were.
    if (cornerRadius > 0) {
        bglayer.setMasksToBounds(true);
        bglayer.setCornerRadius(cornerRadius);
        view.layer().setCornerRadius(cornerRadius);
    }
    bglayer.setBorderWidth(borderWidth);
    bglayer.setBorderColor(borderColor);
    // The bglayer is inserted at index 0 on every draw, so it stays beneath any content layers
    // added since.
    view.layer().insertSublayer(bglayer.shared_from_this(), 0);
}

void applyShadow(View& view, Color color, double radius, double corner)
{
    Layer& l = view.layer();
    l.setShadowPath(makePath(BezierPath::roundedRect(view.bounds(), corner)));
    l.setShadowRadius(radius);
    // The offset equals the radius, so the shadow falls straight down by as much as it blurs.
    l.setShadowOffset({0, radius});
    l.setShadowColor(color);
    l.setShadowOpacity(1);
}

} // namespace styled

CustomView::CustomView() = default;
CustomView::CustomView(const Rect& frame) : CustomView() { setFrame(frame); }

void CustomView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (superview())
        styled::takeBackground(*this, *bglayer_, tookBackground_);
}

void CustomView::layoutSubviews()
{
    View::layoutSubviews();
    // What is drawn depends on the size; a resized view draws again.
    if (bounds().size != drawnSize_)
        setNeedsDisplay();
}

void CustomView::draw(const Rect& rect)
{
    View::draw(rect);
    drawnSize_ = bounds().size;
    styled::applyCornersAndBorder(*this, *bglayer_, cornerRadius_, borderWidth_, borderColor_);
    if (gradientStart_ != Color::clear() || gradientEnd_ != Color::clear()) {
        gradient_->setColors({gradientStart_, gradientEnd_});
        gradient_->setLocations({gradientStartLocation_, gradientEndLocation_});
        gradient_->setFrame(bounds());
        bglayer_->insertSublayer(gradient_, 0);
    }
    if (shadowColor_ != Color::clear())
        styled::applyShadow(*this, shadowColor_, shadowRadius_, std::max(shadowCorner_, shadowRadius_));
}

} // namespace qm
