#pragma once
// A view whose bounds origin is a movable window onto larger content: dragging with
// rubber-band edges, deceleration on the run loop clock, pinch zoom of one content view,
// and programmatic scrolling and zooming with or without animation.

#include "platform/views/Gestures.h"
#include "platform/views/View.h"

#include <memory>
#include <optional>

namespace qm {

class ScrollView;
class Window;

// Every call is optional; the defaults do nothing.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `velocity` in points per second (content direction); `target` is where the
    // deceleration will stop and may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) { (void)velocity, (void)target; }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual View* viewForZooming(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) { (void)view, (void)scale; }
};

class ScrollView : public View {
public:
    // Per-millisecond velocity retention of a deceleration.
    static constexpr double kDecelerationNormal = 0.998;
    static constexpr double kDecelerationFast = 0.99;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: eases to the offset over 0.3 s, then tells the delegate.
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets);
    // The offsets the content may rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedOffset(Point offset) const;

    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on);
    double decelerationRate = kDecelerationNormal;
    // Thin rounded bars that show where the visible part lies while the content moves,
    // and fade out shortly after it stops.
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    static constexpr double kIndicatorThickness = 3;
    static constexpr double kIndicatorInset = 3;
    static constexpr double kIndicatorMinLength = 36;
    static constexpr double kIndicatorHold = 0.5;   // seconds shown after the content stops
    static constexpr double kIndicatorFade = 0.25;
    // The bars' layers (none until first shown); their frames are in content coordinates.
    const Layer* verticalIndicator() const { return vIndicator_.get(); }
    const Layer* horizontalIndicator() const { return hIndicator_.get(); }

    // --- zoom ---
    double minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(double s);
    double maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(double s);
    bool bouncesZoom = true;
    double zoomScale() const { return zoom_; }
    // Clamped to the limits; keeps the content point at the centre of the view fixed.
    void setZoomScale(double scale, bool animated = false);

    // Weak.
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    ScrollViewDelegate* delegate() const { return delegate_.lock().get(); }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }
    bool isZooming() const { return zooming_; }
    bool isAnimating() const { return motion_ != Motion::None; }
    // Stops a deceleration, bounce or scroll animation where it is.
    void stopScrolling();

    PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }
    PinchGestureRecognizer& pinchGestureRecognizer() const { return *pinch_; }

    // Scrolls without bouncing, as a mouse wheel does. Answers whether the offset moved.
    bool scrollBy(double dx, double dy);
    // Routes a wheel turn over window point `at` to the innermost scroll view under it
    // that can move that way.
    static bool routeWheel(Window& window, Point at, double dx, double dy);

    // Own recognisers begin only when there is something to scroll or zoom.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

protected:
    // Called whenever the offset changed (subclasses lay out what came into view).
    virtual void contentOffsetDidChange() {}

private:
    enum class Motion { None, Decelerating, Bouncing, Animating, Zooming };
    void setup();
    void handlePan(PanGestureRecognizer& pan);
    void handlePinch(PinchGestureRecognizer& pinch);
    void applyOffset(Point offset);
    void applyZoom(double scale, Point anchorInView);
    // Zooms to `scale` with the unscaled content point `content` at `anchorInView`.
    void applyZoom(double scale, Point content, Point anchorInView);
    View* zoomView() const;
    Point rubberBand(Point offset) const;
    bool canScrollX() const;
    bool canScrollY() const;
    void startMotion(Motion m, Point target, double duration);
    void startZoomMotion(double targetScale, Point anchor, double duration);
    std::optional<double> tick();
    void finishMotion();
    void notifyDidScroll();
    void showIndicators();
    void placeIndicators();
    void hideIndicatorsSoon();

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    Size contentSize_;
    EdgeInsets contentInset_;
    double minZoom_ = 1, maxZoom_ = 1, zoom_ = 1;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    bool zooming_ = false;
    Point dragStartOffset_;
    double lastDragEvent_ = 0;
    double pinchStartZoom_ = 1;
    Point pinchContent_;

    // The motion in progress, on the run loop clock.
    Motion motion_ = Motion::None;
    Point motionFrom_, motionTo_;
    double motionStart_ = 0, motionDuration_ = 0;
    double zoomFrom_ = 1, zoomTo_ = 1;
    Point zoomAnchor_;
    uint64_t observer_ = 0;
    std::shared_ptr<Layer> vIndicator_, hIndicator_;
    uint64_t indicatorGeneration_ = 0;
};

} // namespace qm
