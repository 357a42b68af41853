/*
 * Builds an on/off switch out of a gradient layer and a dot subview, whose leading edge is the
 * animatable `dotLeading` layout value. The first draw sets everything up once, places the dot for
 * the current value without animation and adds the tap recognizer. After that, each layout pass
 * moves the dot frame to the layout value. setValue, reached by taps or callers, animates the
 * layout value and the gradient's opacity together and tells the delegate. The colour setters also
 * reapply the corner radii, so they follow the current height.
 */
#include "ui/sliders/SwitchGradient.h"

#include "platform/layers/GradientLayer.h"
#include "platform/views/Gestures.h"
#include "platform/views/LayoutValue.h"

#include <algorithm>

namespace qm {

SwitchGradient::SwitchGradient()
    : gradient(std::make_shared<GradientLayer>()), leading_(std::make_unique<LayoutValue>(this, "dotLeading", 0))
{
    // The gradient fades with the dot's spring.
    gradient->setImplicitAnimations(true);
}

SwitchGradient::SwitchGradient(const Rect& frame) : SwitchGradient() { setFrame(frame); }

SwitchGradient::~SwitchGradient() = default;

// The dot's side is height minus 2*kMargin, so the on position leaves kMargin on the right: width
// 51, height 31 gives 51 + 2 - 31 = 22, and 22 + 27 = 49, two points short of the edge; off is 2.
double SwitchGradient::dotOffset(bool on) const
{
    const Size s = bounds().size;
    return on ? s.width + kMargin - s.height : kMargin;
}

void SwitchGradient::setValue(bool on)
{
    value_ = on;
    applyValue();
}

void SwitchGradient::setColor_1(Color c)
{
    color1_ = c;
    applyColors();
}

void SwitchGradient::setColor_2(Color c)
{
    color2_ = c;
    applyColors();
}

void SwitchGradient::setDotColor(Color c)
{
    dotColor_ = c;
    applyColors();
}

// A radius of half the height makes the body a pill and the dot a circle; max(0) keeps the dot's
// radius from going negative when the height is under 4.
void SwitchGradient::applyColors()
{
    gradient->setColors({color1_, color2_});
    dot->setBackgroundColor(dotColor_);
    const double h = bounds().size.height;
    layer().setCornerRadius(h / 2);
    dot->layer().setCornerRadius(std::max(0.0, h - 4) / 2);
    setClipsToBounds(true);
}

void SwitchGradient::applyValue()
{
    auto keep = weak_from_this().lock(); // a delegate may drop the switch
    // The layout value and the opacity change inside the block so they glide together;
    // setNeedsLayout inside it lets layoutSubviews move the dot's frame to the new value. The
    // delegate is told on every call, even when the value is unchanged.
    View::animate(kAnimationDuration, 0, 1.0, 0, AnimationOptions{}, [this] {
        leading_->set(dotOffset(value_));
        gradient->setOpacity(value_ ? 1 : 0);
        if (auto d = delegate.lock())
            d->switchChanged();
        setNeedsLayout();
    });
}

void SwitchGradient::draw(const Rect&)
{
    // Setup runs once; later draws do nothing.
    if (didLoad_)
        return;
    didLoad_ = true;
    layer().addSublayer(gradient);
    addSubview(dot);
    dot->setUserInteractionEnabled(false);
    // The starting position and opacity snap into place, so a switch that starts on does not slide
    // in from the left.
    View::performWithoutAnimation([this] {
        leading_->set(dotOffset(value_));
        gradient->setOpacity(value_ ? 1 : 0);
    });
    // Recording the width now keeps the first layout pass from snapping the dot a second time.
    laidOutWidth_ = bounds().size.width;
    gradient->setLocations({0, 1});
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    dot->layer().setShadowColor(Color::black());
    dot->layer().setShadowOpacity(0.5);
    dot->layer().setShadowOffset({0, 3});
    dot->layer().setShadowRadius(8);
    layer().setContinuousCorners(true);
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        [this](GestureRecognizer& g) { tap(static_cast<TapGestureRecognizer&>(g)); }));
    applyColors();
    layoutIfNeeded();
}

void SwitchGradient::layoutSubviews()
{
    // Before the first draw the dot is not a subview yet, so there is nothing to place.
    if (!didLoad_)
        return;
    const Size s = bounds().size;
    // While the dot is gliding, a width change does not snap it, so the running animation is not
    // cut short.
    if (laidOutWidth_ != s.width && !leading_->isAnimating()) {
        // A resized switch keeps its dot at the end its value says.
        laidOutWidth_ = s.width;
        View::performWithoutAnimation([this] { leading_->set(dotOffset(value_)); });
        applyColors();
    }
    // A square dot centred vertically: at height 31 it is 27 on a side and sits 2 points from the
    // top.
    const double side = std::max(0.0, s.height - 4);
    dot->setFrame({leading_->value(), (s.height - side) / 2, side, side});
    gradient->setFrame(bounds());
}

void SwitchGradient::tap(TapGestureRecognizer&) { setValue(!value_); }

} // namespace qm
