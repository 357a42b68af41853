/*
 * Scrolls by moving this view's bounds origin, which is the content offset. applyOffset is the one
 * place that moves it, updates the indicator bars and notifies the delegate. A pan drives the
 * offset through rubberBand while dragging, and on release either springs back or starts a
 * deceleration. A pinch rescales the delegate's zoom view around the finger centroid through
 * applyZoom. Decelerations, bounces, animated scrolls and animated zooms share one motion record
 * and one run loop observer, which calls tick about every kFrame seconds until finishMotion
 * removes it.
 */
#include "platform/views/ScrollView.h"

#include "platform/animation/Animation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Window.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Delay in seconds that tick asks for before its next call while a motion runs.
constexpr double kFrame = 1.0 / 60.0;
constexpr double kRubberBand = 0.55;
constexpr double kBounceStiffness = 12;  // rad/s of the critically damped return
constexpr double kSettle = 0.5;          // points from the target at which motion snaps
constexpr double kScrollAnimation = 0.3;

double easeInOut(double t)
{
    // Input outside 0–1 is clamped, so a late frame never overshoots. The curve is slow at both
    // ends and half way at t = 0.5; t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
    t = std::clamp(t, 0.0, 1.0);
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// Resistance past an edge: the farther out, the less each point of drag moves.
double band(double excess, double dimension)
{
    // A zero or negative dimension gives no stretch at all.
    if (dimension <= 0)
        return 0;
    double e = std::abs(excess);
    // The result approaches the dimension but never reaches it. For example, with dimension 400
    // and excess 100: 100·0.55/400 = 0.1375, and 1 − 1/1.1375 ≈ 0.121, so the content shows about
    // 48 points past the edge. The sign of the excess is kept.
    double r = (1 - 1 / (e * kRubberBand / dimension + 1)) * dimension;
    return excess < 0 ? -r : r;
}

// A touch-down stops a running deceleration, as a finger catching the content would.
class ScrollPanRecognizer : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        // Only a deceleration is stopped here. handlePan stops any other motion once the pan
        // actually begins.
        if (auto* s = dynamic_cast<ScrollView*>(view()); s && s->isDecelerating())
            s->stopScrolling();
        PanGestureRecognizer::touchesBegan(touches, event);
    }
};

} // namespace

ScrollView::ScrollView() { setup(); }
ScrollView::ScrollView(const Rect& frame) : View(frame) { setup(); }

ScrollView::~ScrollView()
{
    // The observer's callback captures this raw, so it has to be removed before the view is gone.
    if (observer_)
        RunLoop::main().removeObserver(observer_);
}

void ScrollView::setup()
{
    setClipsToBounds(true);
    pan_ = std::make_shared<ScrollPanRecognizer>();
    pan_->setName("scroll.pan");
    pan_->addTarget([this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g)); });
    addGestureRecognizer(pan_);
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->setName("scroll.pinch");
    pinch_->addTarget([this](GestureRecognizer& g) { handlePinch(static_cast<PinchGestureRecognizer&>(g)); });
    addGestureRecognizer(pinch_);
    // Two fingers move and zoom the content at once.
    auto together = [](GestureRecognizer& self, GestureRecognizer& other) {
        // Only this view's own pan and pinch may run together; any other recogniser is refused.
        // One lambda serves both recognisers because it finds the scroll view through self.
        auto* s = dynamic_cast<ScrollView*>(self.view());
        return s && other.view() == s &&
               (&other == s->pan_.get() || &other == s->pinch_.get());
    };
    pan_->shouldRecognizeSimultaneously = together;
    pinch_->shouldRecognizeSimultaneously = together;
}

// --- geometry ---

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const
{
    // Example: content height 1000, bounds height 400, top inset 20 and bottom inset 30 give a
    // minimum y of −20 and a maximum of max(−20, 1000 + 30 − 400) = 630.
    Size b = bounds().size;
    Point mn = minimumContentOffset();
    return {std::max(mn.x, contentSize_.width + contentInset_.right - b.width),
            std::max(mn.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampedOffset(Point o) const
{
    // When the content fits an axis, maximum equals minimum, so that axis clamps to the minimum.
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    return {std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)};
}

bool ScrollView::canScrollX() const
{
    // alwaysBounce lets an axis drag even when the content fits; rubberBand then stretches it
    // around the minimum.
    return alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollY() const
{
    return alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::setContentSize(Size size)
{
    // An unchanged size returns early, so repeated layout passes do not re-place the indicators.
    if (size == contentSize_)
        return;
    contentSize_ = size;
    setNeedsLayout();
    placeIndicators();
}

void ScrollView::setContentInset(EdgeInsets insets)
{
    contentInset_ = insets;
    setNeedsLayout();
    placeIndicators();
}

void ScrollView::setScrollEnabled(bool on)
{
    scrollEnabled_ = on;
    // Only the pan is disabled. The pinch stays active, and scrollBy checks the flag itself.
    pan_->setEnabled(on);
}

void ScrollView::applyOffset(Point offset)
{
    Rect b = bounds();
    // An unchanged offset returns early, so no layout or didScroll is sent for it.
    if (b.origin == offset)
        return;
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    // While the user or a motion moves the content, the bars are shown and their fade is
    // rescheduled. Otherwise, as after setContentOffset, they are only repositioned and keep their
    // current opacity.
    if (dragging_ || zooming_ || motion_ != Motion::None)
        showIndicators();
    else
        placeIndicators();
    // The subclass hook runs before the delegate, so whatever it lays out is already in place when
    // scrollViewDidScroll sees the new offset.
    contentOffsetDidChange();
    notifyDidScroll();
}

// --- indicators ---

void ScrollView::showIndicators()
{
    auto make = [this](std::shared_ptr<Layer>& bar) {
        // Bars are made lazily and start transparent; a bar whose shows flag is off never gets a
        // layer.
        if (!bar) {
            bar = std::make_shared<Layer>();
            bar->setBackgroundColor(Color::white(1, 0.45));
            bar->setCornerRadius(kIndicatorThickness / 2);
            bar->setOpacity(0);
        }
        // Above the content, which may have been added since.
        auto& subs = layer().sublayers();
        auto it = std::find(subs.begin(), subs.end(), bar);
        // A bar counts as on top when only indicator layers follow it, so the two bars do not keep
        // displacing each other.
        bool onTop = it != subs.end() && std::all_of(it + 1, subs.end(), [this](auto& l) {
            return l == vIndicator_ || l == hIndicator_;
        });
        if (!onTop)
            layer().addSublayer(bar);
    };
    if (showsVerticalScrollIndicator)
        make(vIndicator_);
    if (showsHorizontalScrollIndicator)
        make(hIndicator_);
    placeIndicators();
    for (auto* bar : {vIndicator_.get(), hIndicator_.get()}) {
        if (!bar || bar->isHidden())
            continue;
        // A fade in progress is dropped and full opacity restored, so a bar that is fading
        // reappears at once.
        bar->removeAnimation("fade");
        bar->setOpacity(1);
    }
    // Still moving: the end of the movement schedules the fade again.
    hideIndicatorsSoon();
}

void ScrollView::placeIndicators()
{
    // Nothing to place until showIndicators has created a bar.
    if (!vIndicator_ && !hIndicator_)
        return;
    Rect b = bounds();
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    // Along one axis: the bar's length and start within the visible length, shortened
    // by how far the content is pulled past an edge.
    auto along = [&](double visible, double offset, double lo, double hi, double track) -> std::pair<double, double> {
        // Example: visible 400, lo −20, hi 630 gives extent 1050. A track of 394 then gives a
        // length of 394·400/1050 ≈ 150. At offset 0 the progress is 20/650 ≈ 0.031, so the bar
        // starts ≈ 7.5 down. Pulled 50 past the bottom, the length becomes 100.
        double extent = hi - lo + visible;
        double length = std::max(kIndicatorMinLength, track * visible / extent);
        double over = offset < lo ? lo - offset : offset > hi ? offset - hi : 0;
        length = std::max(kIndicatorThickness * 2, std::min(length, track) - over);
        double progress = hi > lo ? std::clamp((offset - lo) / (hi - lo), 0.0, 1.0) : 0;
        return {length, progress * (track - length)};
    };
    // The corner is reserved only when both bars will be visible, so neither runs into the other's
    // end.
    bool both = vIndicator_ && hIndicator_ && showsVerticalScrollIndicator && showsHorizontalScrollIndicator &&
                mx.y > mn.y && mx.x > mn.x;
    double corner = both ? kIndicatorThickness + kIndicatorInset : 0; // the bars do not cross
    if (vIndicator_) {
        // A bar is hidden when the content fits its axis, even if alwaysBounce lets that axis
        // drag.
        bool on = showsVerticalScrollIndicator && mx.y > mn.y;
        vIndicator_->setHidden(!on);
        if (on) {
            double track = b.height() - 2 * kIndicatorInset - corner;
            auto [length, start] = along(b.height(), b.origin.y, mn.y, mx.y, track);
            // The frame includes b.origin, so in content coordinates the bar stays pinned to the
            // visible edge as the offset changes.
            vIndicator_->setFrame({b.origin.x + b.width() - kIndicatorInset - kIndicatorThickness,
                                   b.origin.y + kIndicatorInset + start, kIndicatorThickness, length});
        }
    }
    if (hIndicator_) {
        bool on = showsHorizontalScrollIndicator && mx.x > mn.x;
        hIndicator_->setHidden(!on);
        if (on) {
            double track = b.width() - 2 * kIndicatorInset - corner;
            auto [length, start] = along(b.width(), b.origin.x, mn.x, mx.x, track);
            hIndicator_->setFrame({b.origin.x + kIndicatorInset + start,
                                   b.origin.y + b.height() - kIndicatorInset - kIndicatorThickness, length,
                                   kIndicatorThickness});
        }
    }
}

void ScrollView::hideIndicatorsSoon()
{
    if (!vIndicator_ && !hIndicator_)
        return;
    // Each call bumps the generation, so only the latest scheduled callback may fade; earlier ones
    // find a mismatch and return.
    uint64_t generation = ++indicatorGeneration_;
    // The view is held weakly, so a callback that fires after the view is destroyed does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().asyncAfter(kIndicatorHold, [weak, generation] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->indicatorGeneration_ != generation)
            return;
        // If the view is still moving when the hold ends, a later end of movement schedules the
        // fade again.
        if (self->dragging_ || self->zooming_ || self->motion_ != Motion::None)
            return;
        for (auto* bar : {self->vIndicator_.get(), self->hIndicator_.get()}) {
            if (!bar || bar->opacity() == 0)
                continue;
            auto fade = std::make_shared<BasicAnimation>("opacity");
            fade->fromValue = bar->opacity();
            fade->duration = kIndicatorFade;
            // The opacity is set to 0 at once and the animation runs from the old value.
            // showIndicators cancels it by the key fade.
            bar->setOpacity(0);
            bar->addAnimation(fade, "fade");
        }
    });
}

void ScrollView::notifyDidScroll()
{
    if (auto* d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset)
{
    // Any motion ends first, so a running deceleration cannot overwrite this offset on its next
    // tick.
    stopScrolling();
    applyOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    stopScrolling();
    // An animated request to the current offset starts no motion, yet the delegate still hears
    // that the scrolling animation ended.
    if (offset == contentOffset()) {
        if (auto* d = delegate())
            d->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    startMotion(Motion::Animating, offset, kScrollAnimation);
}

bool ScrollView::scrollBy(double dx, double dy)
{
    if (!scrollEnabled_)
        return false;
    Point from = contentOffset();
    // The target is clamped, so wheel scrolling never bounces. At an edge it returns false, which
    // lets routeWheel try an outer scroll view.
    Point to = clampedOffset({from.x + dx, from.y + dy});
    if (to == from)
        return false;
    stopScrolling();
    applyOffset(to);
    showIndicators(); // a wheel turn is the user scrolling
    return true;
}

bool ScrollView::routeWheel(Window& window, Point at, double dx, double dy)
{
    auto hit = window.hitTest(at, nullptr);
    // Walks from the hit view outward; the first scroll view that actually moves takes the turn.
    for (View* v = hit.get(); v; v = v->superview())
        if (auto* s = dynamic_cast<ScrollView*>(v); s && s->scrollBy(dx, dy))
            return true;
    return false;
}

// --- zoom ---

void ScrollView::setMinimumZoomScale(double s) { minZoom_ = std::max(1e-3, s); maxZoom_ = std::max(maxZoom_, minZoom_); }
void ScrollView::setMaximumZoomScale(double s) { maxZoom_ = std::max(minZoom_, s); }

View* ScrollView::zoomView() const
{
    auto* d = const_cast<ScrollView*>(this)->delegate();
    return d ? d->viewForZooming(*const_cast<ScrollView*>(this)) : nullptr;
}

void ScrollView::applyZoom(double scale, Point anchor)
{
    Point offset = contentOffset();
    // Converts the anchor to an unscaled content point at the old zoom_, before it changes.
    // Example: offset x 100, anchor x 50, zoom 2 gives content x 75; at scale 3 the new offset is
    // 75·3 − 50 = 175.
    applyZoom(scale, {(offset.x + anchor.x) / zoom_, (offset.y + anchor.y) / zoom_}, anchor);
}

void ScrollView::applyZoom(double scale, Point content, Point anchor)
{
    // !(scale > 0) also rejects NaN, which scale <= 0 would let through.
    if (!(scale > 0))
        return;
    zoom_ = scale;
    // Without a zoom view, only zoom_ and the offset change; the content size stays as set.
    if (View* v = zoomView()) {
        v->setTransform(AffineTransform::scale(scale, scale));
        Rect f = v->frame();
        // Scaling moves the frame around the centre. Shifting the centre by the frame origin puts
        // the frame back at the content origin, and the content size then follows its scaled size.
        v->setCenter({v->center().x - f.origin.x, v->center().y - f.origin.y});
        setContentSize(v->frame().size);
    }
    // The offset that puts the content point under the anchor is clamped, so near an edge that
    // point may drift from under the fingers.
    applyOffset(clampedOffset({content.x * scale - anchor.x, content.y * scale - anchor.y}));
    if (auto* d = delegate())
        d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    scale = std::clamp(scale, minZoom_, maxZoom_);
    // The centre of the visible area is the anchor, so the content point there stays put.
    Point anchor = {bounds().width() / 2, bounds().height() / 2};
    stopScrolling();
    if (!animated) {
        applyZoom(scale, anchor);
        return;
    }
    startZoomMotion(scale, anchor, kScrollAnimation);
}

// --- gestures ---

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    // The pan begins only when scrolling is enabled and some axis can move. The pinch needs a real
    // zoom range and a zoom view.
    if (&recognizer == pan_.get())
        return scrollEnabled_ && (canScrollX() || canScrollY());
    if (&recognizer == pinch_.get())
        return maxZoom_ > minZoom_ && zoomView() != nullptr;
    return View::gestureRecognizerShouldBegin(recognizer);
}

Point ScrollView::rubberBand(Point o) const
{
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    Size b = bounds().size;
    auto axis = [&](double v, double lo, double hi, double dim, bool can) {
        // An axis that cannot scroll stays pinned at its minimum whatever the drag does.
        if (!can)
            return lo;
        if (!bounces)
            return std::clamp(v, lo, hi);
        if (v < lo)
            return lo + band(v - lo, dim);
        if (v > hi)
            return hi + band(v - hi, dim);
        return v;
    };
    return {axis(o.x, mn.x, mx.x, b.width, canScrollX()), axis(o.y, mn.y, mx.y, b.height, canScrollY())};
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    using S = GestureRecognizer::State;
    switch (pan.state()) {
    case S::Began:
        stopScrolling();
        dragging_ = true;
        dragStartOffset_ = contentOffset();
        if (auto* d = delegate())
            d->scrollViewWillBeginDragging(*this);
        // Falls through so the first translation is applied in the same call.
        [[fallthrough]];
    case S::Changed: {
        if (zooming_)
            return; // the pinch moves the content by the centroid meanwhile
        // Time of the last movement, used at release to tell a throw from a finger that rested.
        lastDragEvent_ = RunLoop::main().now();
        Point t = pan.translation(nullptr);
        applyOffset(rubberBand({dragStartOffset_.x - t.x, dragStartOffset_.y - t.y}));
        break;
    }
    case S::Ended:
    case S::Cancelled: {
        if (!dragging_)
            return;
        dragging_ = false;
        hideIndicatorsSoon();
        if (zooming_) {
            // Fingers lifted together from a pinch: its end settles the zoom, no fling.
            if (auto* d = delegate())
                d->scrollViewDidEndDragging(*this, false);
            return;
        }
        // A finger that rested before lifting throws nothing.
        Point v = RunLoop::main().now() - lastDragEvent_ > 0.1 ? Point{} : pan.velocity(nullptr);
        // Content moves opposite to the finger, so velocity is negated; an axis that cannot scroll
        // gets none.
        Point velocity = {canScrollX() ? -v.x : 0, canScrollY() ? -v.y : 0};
        if (pan.state() == S::Cancelled)
            velocity = {};
        Point here = contentOffset();
        Point clamped = clampedOffset(here);
        if (!(clamped == here)) {
            // Released past an edge: no deceleration, spring back.
            Point target = clamped;
            if (auto* d = delegate())
                d->scrollViewWillEndDragging(*this, velocity, target);
            if (auto* d = delegate())
                d->scrollViewDidEndDragging(*this, true);
            // A bounce ignores the duration; tick ends it once within kSettle of the target.
            startMotion(Motion::Bouncing, target, 0);
            return;
        }
        // Distance of an exponential decay: v · r / (1 − r) per millisecond.
        double k = decelerationRate / (1 - decelerationRate) / 1000;
        Point target = clampedOffset({here.x + velocity.x * k, here.y + velocity.y * k});
        if (auto* d = delegate())
            d->scrollViewWillEndDragging(*this, velocity, target);
        // A travel under kSettle on both axes is not worth a motion and is applied directly.
        bool moves = std::abs(target.x - here.x) >= kSettle || std::abs(target.y - here.y) >= kSettle;
        if (auto* d = delegate())
            d->scrollViewDidEndDragging(*this, moves);
        if (moves)
            startMotion(Motion::Decelerating, target, 0);
        else if (!(target == here))
            applyOffset(target);
        break;
    }
    default: break;
    }
}

void ScrollView::handlePinch(PinchGestureRecognizer& pinch)
{
    using S = GestureRecognizer::State;
    // The centroid of the fingers, in the visible area.
    Point anchor = pinch.location(this);
    // Subtracting the offset gives the centroid relative to the visible area, which is what
    // applyZoom takes as its anchor.
    anchor = {anchor.x - contentOffset().x, anchor.y - contentOffset().y};
    switch (pinch.state()) {
    case S::Began:
        stopScrolling();
        zooming_ = true;
        pinchStartZoom_ = zoom_;
        // The content point under the fingers stays under them as they move and spread.
        pinchContent_ = {(contentOffset().x + anchor.x) / zoom_, (contentOffset().y + anchor.y) / zoom_};
        [[fallthrough]];
    case S::Changed: {
        // Past a limit with bouncesZoom, the excess ratio is damped by a fourth root. Example: a
        // maximum of 4 and a raw 8 give 4·2^0.25 ≈ 4.76.
        double s = pinchStartZoom_ * pinch.scale;
        if (!bouncesZoom)
            s = std::clamp(s, minZoom_, maxZoom_);
        else if (s > maxZoom_)
            s = maxZoom_ * std::pow(s / maxZoom_, 0.25);
        else if (s < minZoom_)
            s = minZoom_ * std::pow(s / minZoom_, 0.25);
        // pinchContent_ stays fixed for the whole pinch, so the content point first under the
        // fingers follows the centroid.
        applyZoom(s, pinchContent_, anchor);
        break;
    }
    case S::Ended:
    case S::Cancelled: {
        if (!zooming_)
            return;
        zooming_ = false;
        hideIndicatorsSoon();
        // A finger still down keeps dragging from where the pinch left the content.
        if (dragging_)
            dragStartOffset_ = contentOffset() + pan_->translation(nullptr);
        double target = std::clamp(zoom_, minZoom_, maxZoom_);
        // A zoom left outside its limits animates back over 0.25 s around the final centroid; the
        // delegate then hears the end from finishMotion.
        if (target != zoom_) {
            startZoomMotion(target, anchor, 0.25);
        } else if (auto* d = delegate()) {
            d->scrollViewDidEndZooming(*this, zoomView(), zoom_);
        }
        break;
    }
    default: break;
    }
}

// --- motion on the clock ---

void ScrollView::startMotion(Motion m, Point target, double duration)
{
    motion_ = m;
    motionFrom_ = contentOffset();
    motionTo_ = target;
    motionStart_ = RunLoop::main().now();
    motionDuration_ = duration;
    // One observer serves every motion; starting another while one runs only replaces the record.
    if (!observer_)
        observer_ = RunLoop::main().addObserver([this] { return tick(); });
}

void ScrollView::startZoomMotion(double targetScale, Point anchor, double duration)
{
    // The current offset is passed as the target because tick's zoom branch ignores it and derives
    // the offset through applyZoom.
    startMotion(Motion::Zooming, contentOffset(), duration);
    zoomFrom_ = zoom_;
    zoomTo_ = targetScale;
    zoomAnchor_ = anchor;
}

void ScrollView::stopScrolling()
{
    if (motion_ == Motion::None)
        return;
    Motion was = motion_;
    motion_ = Motion::None;
    if (observer_) {
        RunLoop::main().removeObserver(observer_);
        observer_ = 0;
    }
    if (was == Motion::Zooming) // a zoom never rests outside its limits
        applyZoom(zoomTo_, zoomAnchor_);
    // The motion that would have scheduled the fade is gone, so the fade is scheduled here.
    hideIndicatorsSoon();
}

std::optional<double> ScrollView::tick()
{
    double now = RunLoop::main().now();
    double t = now - motionStart_;
    Point d = motionTo_ - motionFrom_;
    bool done = false;
    switch (motion_) {
    case Motion::None: return std::nullopt;
    case Motion::Decelerating: {
        // Example: at a rate of 0.998 and t = 0.5 s, 0.998^500 ≈ 0.37, so about 63% of the
        // distance is covered.
        double f = 1 - std::pow(decelerationRate, t * 1000);
        Point p = motionFrom_ + d * f;
        done = std::abs(motionTo_.x - p.x) < kSettle && std::abs(motionTo_.y - p.y) < kSettle;
        applyOffset(done ? motionTo_ : p);
        break;
    }
    case Motion::Bouncing: {
        // A critically damped return that starts at the release point (f = 1 at t = 0). At t =
        // 0.25 s, (1 + 3)·e^−3 ≈ 0.2 of the distance remains.
        double f = (1 + kBounceStiffness * t) * std::exp(-kBounceStiffness * t);
        Point p = motionTo_ - d * f;
        done = std::abs(motionTo_.x - p.x) < kSettle && std::abs(motionTo_.y - p.y) < kSettle;
        applyOffset(done ? motionTo_ : p);
        break;
    }
    case Motion::Animating: {
        // A zero duration completes on the first tick.
        double f = motionDuration_ > 0 ? t / motionDuration_ : 1;
        done = f >= 1;
        applyOffset(done ? motionTo_ : motionFrom_ + d * easeInOut(f));
        break;
    }
    case Motion::Zooming: {
        double f = motionDuration_ > 0 ? t / motionDuration_ : 1;
        done = f >= 1;
        applyZoom(done ? zoomTo_ : zoomFrom_ + (zoomTo_ - zoomFrom_) * easeInOut(f), zoomAnchor_);
        break;
    }
    }
    // The returned value is the run loop time of the next call; nullopt ends the callbacks.
    if (!done)
        return now + kFrame;
    finishMotion();
    return std::nullopt;
}

void ScrollView::finishMotion()
{
    Motion was = motion_;
    // The motion and observer are cleared before the delegate runs, so a delegate that starts a
    // new scroll from its callback keeps it.
    motion_ = Motion::None;
    RunLoop::main().removeObserver(observer_);
    observer_ = 0;
    hideIndicatorsSoon();
    auto* d = delegate();
    if (!d)
        return;
    switch (was) {
    case Motion::Decelerating:
    // A spring-back after release reports as the end of a deceleration.
    case Motion::Bouncing: d->scrollViewDidEndDecelerating(*this); break;
    case Motion::Animating: d->scrollViewDidEndScrollingAnimation(*this); break;
    case Motion::Zooming: d->scrollViewDidEndZooming(*this, zoomView(), zoom_); break;
    case Motion::None: break;
    }
}

} // namespace qm
