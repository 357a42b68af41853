/*
 * Implements the gradient slider: its view tree is built on first drawing, after which a
 * LayoutValue holds the thumb's leading edge and layoutSubviews places the track, the filled part
 * and the thumb from it. setValue moves that edge to value × freeWidth, gliding when the slider
 * snaps. A pan on the thumb turns the movement into a fraction, snaps it and reports began,
 * changed and ended to the weak delegate.
 */
#include "ui/sliders/SliderGradient.h"

#include "platform/layers/GradientLayer.h"
#include "platform/views/Gestures.h"
#include "platform/views/LayoutValue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qm {

// Example: f = 0.4 with count 3 gives steps 2 and round(0.8) = 1, so 0.5. A count of 1 would
// divide by zero, hence the early return.
double snapFraction(double f, int count)
{
    if (count < 2)
        return f;
    double steps = count - 1;
    return std::round(f * steps) / steps;
}

SliderGradient::SliderGradient()
    : trackActiveGradient(std::make_shared<GradientLayer>()), thumbGradient(std::make_shared<GradientLayer>())
{
}

SliderGradient::SliderGradient(const Rect& frame) : SliderGradient() { setFrame(frame); }

SliderGradient::~SliderGradient() = default;

void SliderGradient::setTrackHeight(double h)
{
    trackHeight_ = h;
    applyStyle();
}

void SliderGradient::setThumbSize(double s)
{
    thumbSize_ = s;
    applyStyle();
}

void SliderGradient::setThumbCenterSize(double s)
{
    thumbCenterSize_ = s;
    applyStyle();
}

void SliderGradient::setTrackBackColor(Color c)
{
    trackBackColor_ = c;
    applyStyle();
}

void SliderGradient::setTrackActive1st(Color c)
{
    trackActive1st_ = c;
    applyStyle();
}

void SliderGradient::setTrackActive2st(Color c)
{
    trackActive2st_ = c;
    applyStyle();
}

void SliderGradient::setThumb1st(Color c)
{
    thumb1st_ = c;
    applyStyle();
}

void SliderGradient::setThumb2st(Color c)
{
    thumb2st_ = c;
    applyStyle();
}

void SliderGradient::setThumbCenterColor(Color c)
{
    thumbCenterColor_ = c;
    applyStyle();
}

double SliderGradient::freeWidth() const { return std::max(0.0, bounds().size.width - thumbSize_); }

double SliderGradient::thumbOffset() const { return thumbLeadingConstraint ? thumbLeadingConstraint->value() : 0; }

// A continuous or single-stop slider counts 0 stops, so it always answers labelMin truncated.
// Example: labelMin 0, labelUnit 1, 11 stops and value 0.3 give 0.3 × 10, which can come out as
// 2.999…; the nudge makes it 3.
long SliderGradient::labelNumber() const
{
    double stops = valueSnapCount > 1 ? valueSnapCount - 1 : 0;
    // Stops are k / (n − 1); multiplied back they can land a hair under k.
    return long(std::trunc(labelMin + labelUnit * value_ * stops + 1e-9));
}

void SliderGradient::setValue(double v)
{
    value_ = std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0);
    positionThumb();
}

void SliderGradient::positionThumb()
{
    if (!thumbLeadingConstraint)
        return; // placed on first drawing
    // Example: a 200-point slider with the default 22-point thumb leaves 178, so value 0.5 puts
    // the edge at 89. Recording the width stops the next layout from resetting the edge during a
    // glide.
    double offset = value_ * freeWidth();
    laidOutWidth_ = bounds().size.width;
    // Snapping sliders glide to the stop over kSnapDuration; continuous ones jump, so the thumb
    // follows each drag step at once.
    if (valueSnapCount > 0)
        View::animate(kSnapDuration, 0, 1.0, 0, AnimationOptions{}, [&] { thumbLeadingConstraint->set(offset); });
    else
        View::performWithoutAnimation([&] { thumbLeadingConstraint->set(offset); });
}

void SliderGradient::draw(const Rect&)
{
    if (didLoad_)
        return;
    didLoad_ = true;

    addSubview(track);
    addSubview(thumb);
    track->addSubview(trackActive);
    trackActive->layer().addSublayer(trackActiveGradient);
    thumb->layer().addSublayer(thumbGradient);
    thumb->addSubview(thumbCenterDot);
    // The track takes the touches that miss the thumb and does nothing with them.
    trackActive->setUserInteractionEnabled(false);
    thumbCenterDot->setUserInteractionEnabled(false);

    thumbLeadingConstraint = std::make_unique<LayoutValue>(this, "thumbLeading", 0);
    // The first position is where the thumb starts, not a glide from the left end.
    const int snapCount = std::exchange(valueSnapCount, -1);
    setValue(baseValuex10 / 10);
    valueSnapCount = snapCount;

    // Only the thumb carries a pan recogniser, so drags begin on it or within the slop that
    // hitTest adds around it.
    thumb->addGestureRecognizer(std::make_shared<PanGestureRecognizer>(
        [this](GestureRecognizer& g) { drag(static_cast<PanGestureRecognizer&>(g)); }));
    applyStyle();
    layoutIfNeeded();
}

void SliderGradient::layoutSubviews()
{
    if (!didLoad_)
        return;
    const Rect b = bounds();
    // A new width keeps the value, not the old position.
    if (laidOutWidth_ != b.size.width && !thumbLeadingConstraint->isAnimating()) {
        laidOutWidth_ = b.size.width;
        View::performWithoutAnimation([&] { thumbLeadingConstraint->set(value_ * freeWidth()); });
    }
    const double offset = thumbLeadingConstraint->value();
    track->setFrame({0, (b.size.height - trackHeight_) / 2, b.size.width, trackHeight_});
    // The fill ends at the thumb's leading edge: an offset of 89 gives an 89-point-wide filled
    // part.
    trackActive->setFrame({0, 0, std::max(0.0, offset), trackHeight_});
    // The fill spans the whole track so the colour under a point stays put as it grows.
    trackActiveGradient->setFrame({0, 0, b.size.width, trackHeight_});
    thumb->setFrame({offset, (b.size.height - thumbSize_) / 2, thumbSize_, thumbSize_});
    thumbGradient->setFrame({0, 0, thumbSize_, thumbSize_});
    thumbCenterDot->setFrame(
        {(thumbSize_ - thumbCenterSize_) / 2, (thumbSize_ - thumbCenterSize_) / 2, thumbCenterSize_, thumbCenterSize_});
}

// Every style setter calls this, also before the first drawing, when the views are not yet in the
// tree; the requested layout applies the new sizes.
void SliderGradient::applyStyle()
{
    track->setBackgroundColor(trackBackColor_);
    thumbCenterDot->setBackgroundColor(thumbCenterColor_);
    for (auto& [layer, colors] :
         {std::pair{trackActiveGradient, std::vector{trackActive1st_, trackActive2st_}},
          std::pair{thumbGradient, std::vector{thumb1st_, thumb2st_}}}) {
        layer->setColors(colors);
        layer->setLocations({0, 1});
        layer->setStartPoint({0, 0.5});
        layer->setEndPoint({1, 0.5});
    }
    // Half-size radii make the track a capsule and the thumb and dot circles; clipping keeps the
    // gradient layers inside those shapes.
    track->layer().setCornerRadius(trackHeight_ / 2);
    thumb->layer().setCornerRadius(thumbSize_ / 2);
    thumbCenterDot->layer().setCornerRadius(thumbCenterSize_ / 2);
    for (auto* v : {track.get(), trackActive.get(), thumb.get(), thumbCenterDot.get()})
        v->setClipsToBounds(true);
    setNeedsLayout();
}

void SliderGradient::drag(PanGestureRecognizer& pan)
{
    using S = GestureRecognizer::State;
    auto keep = shared_from_this(); // a delegate may drop the slider
    switch (pan.state()) {
    case S::Began:
        // The drag is measured from where the thumb sat when it began, so grabbing the thumb
        // off-centre does not make it jump.
        beginConstant = thumbOffset();
        if (auto d = delegate.lock())
            d->sliderBegan(*this);
        break;
    case S::Changed: {
        const double room = freeWidth();
        // Example: room 178, begin 50 and a 39-point drag give 89, so f = 0.5; a 60-point drag
        // gives 110/178 ≈ 0.62, which 3 stops snap to 0.5.
        const double p = std::clamp(beginConstant + pan.translation(this).x, 0.0, room);
        double f = room > 0 ? p / room : 0;
        if (valueSnapCount > 0)
            f = snapFraction(f, valueSnapCount);
        // The value is set before the delegate is told, so sliderChanged reads the new, already
        // snapped value.
        setValue(f);
        if (auto d = delegate.lock())
            d->sliderChanged(*this);
        break;
    }
    case S::Ended:
    case S::Cancelled:
        if (auto d = delegate.lock())
            d->sliderEnded(*this);
        break;
    default: break;
    }
}

std::shared_ptr<View> SliderGradient::hitTest(Point point, const Event* event)
{
    if (!isUserInteractionEnabled() || isHidden() || alpha() <= 0.01)
        return nullptr;
    // Checked before pointInside, so a touch up to kThumbSlop outside the slider's own bounds
    // still grabs the thumb.
    if (didLoad_ && thumb->frame().insetBy(-kThumbSlop, -kThumbSlop).contains(point))
        return thumb;
    if (!pointInside(point, event))
        return nullptr;
    // Other touches inside land on the track, which has no handler, so they are absorbed without
    // moving the thumb; before loading the slider itself answers.
    return didLoad_ ? track : shared_from_this();
}

} // namespace qm
