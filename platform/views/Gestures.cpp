/*
 * Four recognisers built on the base class's touch list and setState. Each handler calls the base
 * first (tap's touchesEnded last), so numberOfTouches and location already include the change,
 * then decides from the count and from how far the centroid moved in window points. Long press
 * adds a one-shot main run loop timer that begins the gesture if it is still possible. Pan keeps a
 * start centroid and timed samples for translation and velocity. Pinch compares the distance
 * between the first two touches with that distance when the second landed.
 */
#include "platform/views/Gestures.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/View.h"

#include <algorithm>
#include <cmath>

namespace qm {

using State = GestureRecognizer::State;

// --- tap ---

void TapGestureRecognizer::touchesBegan(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesBegan(t, e);
    // A second finger fails the tap, even when it comes in a later began set.
    if (numberOfTouches() > 1) {
        setState(State::Failed);
        return;
    }
    start_ = location(nullptr);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesMoved(t, e);
    // Distance is straight-line, in window points: a centroid 10.5 points away fails, exactly 10
    // does not.
    if (state() == State::Possible && location(nullptr).distance(start_) > kAllowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& t, const Event& e)
{
    // Recognised while the lifting fingers are still its own, so that taking over
    // cancels them in the view (a tap that is recognised is not also a view's touch).
    if (state() == State::Possible && numberOfTouches() == t.size())
        setState(State::Ended);
    // Touches are removed only after the check above, which needs the lifting set to hold every
    // tracked touch.
    GestureRecognizer::touchesEnded(t, e);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet& t, const Event& e) { GestureRecognizer::touchesCancelled(t, e); }

// --- long press ---

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    // Stops a pending timer; its callback holds only a weak pointer to this recogniser.
    if (timer_)
        timer_->invalidate();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesBegan(t, e);
    if (numberOfTouches() > 1) {
        // Only a press that is still Possible fails on a second finger; one that has begun carries
        // on.
        if (state() == State::Possible)
            setState(State::Failed);
        return;
    }
    start_ = location(nullptr);
    // The weak pointer lets the recogniser be destroyed while the timer is pending; the callback
    // then does nothing.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // Not repeating: one shot after minimumPressDuration seconds, 0.5 by default.
    timer_ = RunLoop::main().scheduleTimer(minimumPressDuration, false, [weak](Timer&) {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        // The state check drops a fire after the press failed; the touch count drops one after
        // every finger lifted.
        if (self && self->state() == State::Possible && self->numberOfTouches() > 0)
            self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesMoved(t, e);
    if (state() == State::Possible) {
        // Movement counts only before Began; afterwards the finger may go anywhere and each move
        // reports Changed.
        if (location(nullptr).distance(start_) > allowableMovement) {
            if (timer_)
                timer_->invalidate();
            setState(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesEnded(t, e);
    // The gesture ends or fails only when the last finger lifts.
    if (numberOfTouches() > 0)
        return;
    if (timer_)
        timer_->invalidate();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet& t, const Event& e)
{
    // Stops the pending timer, then the base cancels an active press or fails a possible one.
    if (timer_)
        timer_->invalidate();
    GestureRecognizer::touchesCancelled(t, e);
}

void LongPressGestureRecognizer::reset()
{
    if (timer_)
        timer_->invalidate();
    timer_ = nullptr;
    GestureRecognizer::reset();
}

// --- pan ---

namespace {
// The linear part of a transform (for vectors, which do not move with translation).
Point applyLinear(const AffineTransform& t, Point v) { return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y}; }
} // namespace

Point PanGestureRecognizer::translation(const View* view) const
{
    Point d = currentWindow_ - startWindow_;
    // Translation is a vector, so only the linear part of the inverted root transform applies: in
    // a view scaled by 2, a 20-point window drag reads as 10.
    return view ? applyLinear(view->transformToRoot().inverted(), d) : d;
}

void PanGestureRecognizer::setTranslation(Point t, const View* view)
{
    Point d = view ? applyLinear(view->transformToRoot(), t) : t;
    // Moves the zero point so translation(view) now returns `t`; setTranslation({0,0}) makes the
    // current centroid the new origin. Samples restart at the current position, so velocity counts
    // only from here.
    startWindow_ = currentWindow_ - d;
    samples_.clear();
    samples_.push_back({RunLoop::main().now(), currentWindow_});
}

Point PanGestureRecognizer::velocity(const View* view) const
{
    if (samples_.size() < 2)
        return {};
    auto& last = samples_.back();
    auto& first = samples_.front();
    // Averaged over the kept samples: 30 points across 0.1 seconds gives 300 points per second.
    double dt = last.first - first.first;
    // Equal timestamps give zero rather than a division by zero.
    if (dt <= 0)
        return {};
    Point v = (last.second - first.second) * (1.0 / dt);
    return view ? applyLinear(view->transformToRoot().inverted(), v) : v;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& t, const Event& e)
{
    Point before = location(nullptr);
    bool had = numberOfTouches() > 0;
    GestureRecognizer::touchesBegan(t, e);
    // Too many fingers fail a pan that is still Possible; an active pan returns here without
    // adjusting its start point.
    if (numberOfTouches() > maximumNumberOfTouches) {
        if (state() == State::Possible)
            setState(State::Failed);
        return;
    }
    Point now = location(nullptr);
    if (!had) {
        startWindow_ = currentWindow_ = now;
        samples_.clear();
    } else {
        // Another finger moves the centroid; keep the translation continuous.
        startWindow_ = startWindow_ + (now - before);
        currentWindow_ = now;
    }
    samples_.push_back({e.timestamp, currentWindow_});
}

void PanGestureRecognizer::touchesMoved(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesMoved(t, e);
    currentWindow_ = location(nullptr);
    samples_.push_back({e.timestamp, currentWindow_});
    // Drops samples older than 0.1 seconds but always keeps at least two, so velocity has a span
    // to measure.
    while (samples_.size() > 2 && e.timestamp - samples_.front().first > 0.1)
        samples_.pop_front();
    if (state() == State::Possible) {
        // Needs enough fingers and a centroid more than 10 points from the start: a move of (6,8)
        // is exactly 10 and does not begin.
        if (numberOfTouches() >= minimumNumberOfTouches && translation(nullptr).distance({}) > kHysteresis)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& t, const Event& e)
{
    Point before = location(nullptr);
    GestureRecognizer::touchesEnded(t, e);
    // Lifting some fingers shifts the start like an added finger does, keeping translation
    // continuous; the gesture ends only once all have lifted.
    if (numberOfTouches() > 0) {
        Point now = location(nullptr);
        startWindow_ = startWindow_ + (now - before);
        currentWindow_ = now;
        return;
    }
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet& t, const Event& e) { GestureRecognizer::touchesCancelled(t, e); }

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    // Samples are cleared so a new gesture's velocity does not use the old one's points.
    samples_.clear();
}

// --- pinch ---

double PinchGestureRecognizer::spread() const
{
    if (touches().size() < 2)
        return 0;
    // The first two entries are the two earliest touches still down.
    return touches()[0]->windowLocation().distance(touches()[1]->windowLocation());
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesBegan(t, e);
    if (numberOfTouches() == 2) {
        // Spread is measured when the second finger lands, so scale starts at 1.
        startSpread_ = spread();
        scale = 1;
        lastTime_ = e.timestamp;
    } else if (numberOfTouches() > 2 && state() == State::Possible) {
        setState(State::Failed);
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesMoved(t, e);
    // A zero start spread (both fingers at one spot) would divide by zero, so no scale is
    // computed.
    if (numberOfTouches() < 2 || startSpread_ <= 0)
        return;
    double next = spread() / startSpread_;
    double dt = e.timestamp - lastTime_;
    // Scale change since the last move over its time: 1.0 to 1.2 in 0.1 seconds gives 2 per
    // second.
    if (dt > 0)
        velocity = (next - scale) / dt;
    lastTime_ = e.timestamp;
    scale = next;
    if (state() == State::Possible) {
        // Begins once the spread changes by more than 3 points either way.
        if (std::abs(spread() - startSpread_) > 3)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& t, const Event& e)
{
    GestureRecognizer::touchesEnded(t, e);
    if (state() == State::Began || state() == State::Changed) {
        // Lifting either finger ends an active pinch.
        if (numberOfTouches() < 2)
            setState(State::Ended);
    } else if (state() == State::Possible && numberOfTouches() == 0) {
        // A pinch that never began fails only when every finger is gone, so a finger lifted and
        // put back can still start one.
        setState(State::Failed);
    }
}

void PinchGestureRecognizer::touchesCancelled(const TouchSet& t, const Event& e) { GestureRecognizer::touchesCancelled(t, e); }

void PinchGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    scale = 1;
    velocity = 0;
    startSpread_ = 0;
}

} // namespace qm
