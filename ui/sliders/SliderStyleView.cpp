/*
 * Implements the styled slider as a Control: a gradient layer masked to the filled part covers a
 * faint track up to the thumb's centre, and a separately rendered thumb view sits on top. A
 * recogniser on the slider claims touches on the thumb and, through track, turns positions into
 * values and sends ValueChanged while the touch's event is held in currentEvent_. The action added
 * in draw hands that event to pan, which snaps the value near 0, ½ and 1 and reports the touch
 * phase to the weak delegate.
 */
#include "ui/sliders/SliderStyleView.h"

#include "platform/layers/GradientLayer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/views/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Takes a touch that lands on the thumb at once, so a scroll view around the slider
// does not claim the drag; reports the touch's phases with their events.
class ThumbTracker : public GestureRecognizer {
public:
    using Report = std::function<void(const Event&, Point, TouchPhase)>;
    ThumbTracker(SliderStyleView& slider, Report report) : slider_(slider), report_(std::move(report)) {}

    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        GestureRecognizer::touchesBegan(touches, event);
        if (state() != State::Possible || numberOfTouches() != 1)
            return;
        Point at = touches.front()->location(&slider_);
        // A touch more than 10 points outside the thumb fails at once, leaving it to other
        // recognisers and views.
        if (!slider_.thumbRect(slider_.bounds()).insetBy(-10, -10).contains(at)) {
            setState(State::Failed);
            return;
        }
        // The Began report is made only when the switch to Began is accepted.
        if (setState(State::Began))
            report_(event, at, TouchPhase::Began);
    }
    void touchesMoved(const TouchSet& touches, const Event& event) override
    {
        GestureRecognizer::touchesMoved(touches, event);
        if (state() == State::Began || state() == State::Changed) {
            setState(State::Changed);
            report_(event, touches.front()->location(&slider_), TouchPhase::Moved);
        }
    }
    void touchesEnded(const TouchSet& touches, const Event& event) override
    {
        GestureRecognizer::touchesEnded(touches, event);
        if (state() == State::Began || state() == State::Changed) {
            // The final position is reported while the state still marks the drag as live; a touch
            // that ends undecided fails.
            report_(event, touches.front()->location(&slider_), TouchPhase::Ended);
            setState(State::Ended);
        } else if (state() == State::Possible) {
            setState(State::Failed);
        }
    }
    void touchesCancelled(const TouchSet& touches, const Event& event) override
    {
        GestureRecognizer::touchesCancelled(touches, event);
        if (state() == State::Began || state() == State::Changed) {
            report_(event, touches.front()->location(&slider_), TouchPhase::Cancelled);
            setState(State::Cancelled);
        }
    }

private:
    SliderStyleView& slider_;
    Report report_;
};

} // namespace

SliderStyleView::SliderStyleView()
    : shapeLayer_(std::make_shared<ShapeLayer>()), gradientLayer_(std::make_shared<GradientLayer>()),
      trackBack_(std::make_shared<View>())
{
}

SliderStyleView::SliderStyleView(const Rect& frame) : SliderStyleView() { setFrame(frame); }

SliderStyleView::~SliderStyleView() = default;

// Keeps gradientColors at least one long and rebuilds the thumb with the new first colour; the
// track's gradient layer takes gradientColors in draw.
void SliderStyleView::setFirstColor(Color c)
{
    firstColor_ = c;
    if (gradientColors.empty())
        gradientColors.resize(1, c);
    gradientColors[0] = c;
    renderThumb();
}

void SliderStyleView::setSecondColor(Color c)
{
    secondColor_ = c;
    if (gradientColors.size() < 2)
        gradientColors.resize(2, c);
    gradientColors[1] = c;
    renderThumb();
}

void SliderStyleView::setStartPoint(Point p)
{
    startPoint_ = p;
    gradientLayer_->setStartPoint(p);
    renderThumb();
}

void SliderStyleView::setEndPoint(Point p)
{
    endPoint_ = p;
    gradientLayer_->setEndPoint(p);
    renderThumb();
}

void SliderStyleView::setValue(double v)
{
    value_ = std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0);
    setNeedsLayout();
}

// Example: 0.53 gives 0.5, 0.96 gives 1 and 0.04 gives 0, while 0.2 stays 0.2. The 1e-12 lets a
// value that is delta away up to rounding error, such as 0.55, still snap.
double SliderStyleView::reportedValue(double v)
{
    for (double stop : {0.5, 1.0, 0.0})
        if (std::abs(v - stop) <= delta + 1e-12)
            return stop;
    return v;
}

Rect SliderStyleView::trackRect(const Rect& b) const
{
    // The track spans the full width and is centred vertically in a band as tall as the thumb:
    // with thumbRadius 11 and trackHeight 5 it starts at y = 3.
    return {b.x(), (thumbRadius - trackHeight) / 2, b.width(), trackHeight};
}

Rect SliderStyleView::thumbRect(const Rect& b) const
{
    // Example: a 200-point track with the 11-point thumb leaves 189 points of travel, so value 0.5
    // puts the thumb's left edge at 94.5.
    double room = std::max(0.0, trackRect(b).width() - thumbRadius);
    return {trackRect(b).x() + value_ * room, 0, thumbRadius, thumbRadius};
}

const std::shared_ptr<View>& SliderStyleView::thumbView()
{
    if (!thumb_) {
        thumb_ = std::make_shared<View>();
        // The thumb takes no touches itself; the recogniser on the slider decides by position
        // instead.
        thumb_->setUserInteractionEnabled(false);
        renderThumb();
    }
    return thumb_;
}

void SliderStyleView::renderThumb()
{
    if (!thumb_)
        return;
    // The sublayer list is copied because removal changes it; clearing first makes each rebuild
    // replace the previous gradient and disc instead of stacking them.
    for (auto& layer : std::vector(thumb_->layer().sublayers()))
        layer->removeFromSuperlayer();
    thumb_->setBackgroundColor(thumbTintColor.value_or(Color::white(1)));
    thumb_->setBounds({0, 0, thumbRadius, thumbRadius});
    thumb_->layer().setCornerRadius(thumbRadius / 2);
    thumb_->setClipsToBounds(true);
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame({0, 0, thumbRadius, thumbRadius});
    gradient->setColors(gradientColors);
    gradient->setLocations({0, 1});
    gradient->setStartPoint(startPoint_);
    gradient->setEndPoint(endPoint_);
    auto disc = std::make_shared<ShapeLayer>();
    disc->setFrame({0, 0, thumbRadius, thumbRadius});
    disc->setPath(makePath(BezierPath::circle({thumbRadius / 2, thumbRadius / 2}, centerThumbRadius / 2)));
    disc->setFillColor(centerThumbTintColor.value_or(Color::white(1)));
    thumb_->layer().addSublayer(gradient);
    thumb_->layer().addSublayer(disc);
}

void SliderStyleView::draw(const Rect&)
{
    if (didLoad_)
        return;
    didLoad_ = true;
    trackBack_->setUserInteractionEnabled(false);
    trackBack_->setBackgroundColor(Color::white(1, 0.15));
    addSubview(trackBack_);
    gradientLayer_->setColors(gradientColors);
    gradientLayer_->setLocations({0, 1});
    gradientLayer_->setStartPoint(startPoint_);
    gradientLayer_->setEndPoint(endPoint_);
    // The shape layer masks the gradient so that only the filled part shows; trackBack_ beneath
    // gives the unfilled remainder.
    gradientLayer_->setMask(shapeLayer_);
    layer().addSublayer(gradientLayer_);
    addSubview(thumbView());
    bringSubviewToFront(thumb_.get());

    // ValueChanged sent without a current event is ignored, so only the sends made from track
    // reach pan.
    addAction(ControlEvent::ValueChanged, [this](Control&, ControlEvent) {
        if (currentEvent_)
            pan(*this, *currentEvent_);
    });
    tracker_ = std::make_shared<ThumbTracker>(
        *this, [this](const Event& event, Point at, TouchPhase phase) { track(event, at, phase); });
    addGestureRecognizer(tracker_);
    layoutIfNeeded();
}

void SliderStyleView::layoutSubviews()
{
    const Rect b = bounds();
    const Rect t = trackRect(b);
    trackBack_->setFrame(t);
    trackBack_->layer().setCornerRadius(trackHeight / 2);
    gradientLayer_->setFrame(t);
    const Rect thumb = thumbRect(b);
    // The filled part runs from the track start to the thumb's centre: value 0.5 on a 200-point
    // track gives 94.5 + 5.5 = 100 points.
    path_ = BezierPath::roundedRect({0, 0, thumb.midX() - t.x(), trackHeight}, trackHeight / 2);
    shapeLayer_->setFrame({0, 0, t.width(), t.height()});
    shapeLayer_->setPath(makePath(path_));
    shapeLayer_->setFillColor(Color::black());
    if (thumb_)
        thumb_->setFrame(thumb);
}

void SliderStyleView::track(const Event& event, Point at, TouchPhase phase)
{
    auto keep = shared_from_this(); // a delegate may drop the slider
    const Rect b = bounds();
    const Rect thumb = thumbRect(b);
    if (phase == TouchPhase::Began) {
        tracking_ = true;
        // Began leaves the value alone and records where on the thumb the finger sits, so later
        // moves keep that grip instead of snapping the thumb's edge to the finger.
        grab_ = at.x - thumb.x();
    } else {
        double room = std::max(0.0, trackRect(b).width() - thumbRadius);
        // Example: grab_ 3, a touch at x 103, the track at x 0 and 189 points of room give 100/189
        // ≈ 0.53, which pan then snaps to 0.5.
        setValue(room > 0 ? (at.x - grab_ - trackRect(b).x()) / room : 0);
    }
    // tracking_ drops before the actions are sent, so handlers of the final event already see the
    // thumb released.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        tracking_ = false;
    currentEvent_ = event;
    sendActions(ControlEvent::ValueChanged);
    currentEvent_.reset();
}

void SliderStyleView::pan(SliderStyleView& slider, const Event& event)
{
    if (event.allTouches.empty())
        return;
    // The phase comes from the event's first touch, not from the phase that track was given.
    const TouchPhase phase = event.allTouches.front()->phase;
    const double reported = reportedValue(slider.value());
    // The snapped value is stored even when no delegate is set.
    if (reported != slider.value())
        slider.setValue(reported);
    auto d = delegate.lock();
    if (!d)
        return;
    switch (phase) {
    case TouchPhase::Began: d->sliderStyleBegan(slider, reported); break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: d->sliderStyleChanged(slider, reported); break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: d->sliderStyleEnded(slider, reported); break;
    }
}

} // namespace qm
