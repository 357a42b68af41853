#include "platform/views/ScrollView.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace qm {
namespace {

class RecordingDelegate : public ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    std::optional<Point> retarget;
    Point reportedVelocity, proposedTarget;
    std::shared_ptr<View> zoomTarget;
    double endZoomScale = -1;

    void scrollViewDidScroll(ScrollView&) override { scrolls++; }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBegin"); }
    void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override
    {
        calls.push_back("willEnd");
        reportedVelocity = v;
        proposedTarget = target;
        if (retarget)
            target = *retarget;
    }
    void scrollViewDidEndDragging(ScrollView&, bool) override { calls.push_back("didEndDragging"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndAnimation"); }
    View* viewForZooming(ScrollView&) override { return zoomTarget.get(); }
    void scrollViewDidZoom(ScrollView&) override { zooms++; }
    void scrollViewDidEndZooming(ScrollView&, View*, double s) override
    {
        calls.push_back("didEndZooming");
        endZoomScale = s;
    }
    int scrolls = 0, zooms = 0;
};

// Records raw touches that reach it.
class TouchLog : public View {
public:
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const TouchSet&, const Event&) override { events.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event&) override { events.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event&) override { events.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { events.push_back("cancelled"); }
};

// Refuses its own gestures for single-finger touches in the lower half, like a scroll
// view that hands one finger to a drawing surface.
class RefusingScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    int refusals = 0;
    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override
    {
        if (g.numberOfTouches() == 1 && g.location(this).y - contentOffset().y > 200) {
            refusals++;
            return false;
        }
        return ScrollView::gestureRecognizerShouldBegin(g);
    }
};

class ScrollViewTest : public test::VirtualClockTest {
protected:
    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{400, 800}, 1);
        useScrollView(std::make_shared<ScrollView>(Rect{0, 0, 400, 400}));
    }
    void useScrollView(std::shared_ptr<ScrollView> s)
    {
        if (scroll)
            scroll->removeFromSuperview();
        scroll = std::move(s);
        scroll->setContentSize({400, 4000});
        scroll->setDelegate(delegate);
        host->window().addSubview(scroll);
    }
    // A finger drags from `from` by `by` in `steps` moves, one frame apart.
    void drag(Point from, Point by, int steps, bool lift = true)
    {
        host->pointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            loop().advance(1.0 / 60);
            host->pointerMove({from.x + by.x * i / steps, from.y + by.y * i / steps});
        }
        if (lift)
            host->pointerUp({from.x + by.x, from.y + by.y});
    }
    void settle(double seconds = 5) { loop().advance(seconds); }
};

TEST_F(ScrollViewTest, DragMovesContentWithTheFinger)
{
    host->pointerDown({200, 300});
    host->pointerMove({200, 280}); // past the hysteresis
    loop().advance(0.5);
    host->pointerMove({200, 180});
    EXPECT_TRUE(scroll->isDragging());
    // The finger moved 120 points up; the content follows from where the drag began.
    EXPECT_NEAR(scroll->contentOffset().y, 120, 10.5);
    double before = scroll->contentOffset().y;
    loop().advance(0.5);
    host->pointerMove({200, 130});
    EXPECT_NEAR(scroll->contentOffset().y - before, 50, 1e-9);
    loop().advance(0.5); // held still: no fling
    host->pointerUp({200, 130});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBegin", "willEnd", "didEndDragging"}));
    EXPECT_GT(delegate->scrolls, 0);
}

TEST_F(ScrollViewTest, FlingDeceleratesToTheDelegatesTarget)
{
    struct Case {
        double rate;
        std::optional<Point> retarget;
    };
    for (const Case& c : {Case{ScrollView::kDecelerationNormal, std::nullopt},
                          Case{ScrollView::kDecelerationFast, std::nullopt},
                          Case{ScrollView::kDecelerationNormal, Point{0, 1000}}}) {
        SCOPED_TRACE(c.rate);
        scroll->setContentOffset({0, 0});
        scroll->decelerationRate = c.rate;
        delegate->calls.clear();
        delegate->retarget = c.retarget;
        drag({200, 390}, {0, -300}, 6); // fast upward flick
        EXPECT_TRUE(scroll->isDecelerating());
        EXPECT_GT(delegate->reportedVelocity.y, 1000); // content moves down the page
        Point target = c.retarget ? *c.retarget : delegate->proposedTarget;
        // The natural target is where the decay of that velocity stops.
        if (!c.retarget) {
            double k = c.rate / (1 - c.rate) / 1000;
            double released = delegate->proposedTarget.y - delegate->reportedVelocity.y * k;
            EXPECT_NEAR(released, 300, 11);
        }
        settle();
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_EQ(scroll->contentOffset(), target);
        EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollViewTest, FastRateStopsSoonerThanNormal)
{
    double distance[2];
    int i = 0;
    for (double rate : {ScrollView::kDecelerationNormal, ScrollView::kDecelerationFast}) {
        scroll->setContentOffset({0, 0});
        scroll->decelerationRate = rate;
        drag({200, 390}, {0, -120}, 6);
        settle();
        distance[i++] = scroll->contentOffset().y;
    }
    EXPECT_GT(distance[0], distance[1] + 100);
}

TEST_F(ScrollViewTest, PullPastTheEdgeResistsAndBouncesBack)
{
    drag({200, 100}, {0, 200}, 10, false); // pull down at the top
    double y = scroll->contentOffset().y;
    EXPECT_LT(y, 0);
    EXPECT_GT(y, -200 + 50); // rubber band: less than the finger moved
    loop().advance(0.5);
    host->pointerUp({200, 300});
    EXPECT_TRUE(scroll->isAnimating());
    loop().advance(0.1);
    double mid = scroll->contentOffset().y;
    EXPECT_GT(mid, y);
    EXPECT_LT(mid, 0);
    settle();
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");

    // Without bouncing the offset stops at the edge.
    scroll->bounces = false;
    drag({200, 100}, {0, 200}, 10, false);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    host->pointerUp({200, 300});
}

TEST_F(ScrollViewTest, FlingTowardsTheEndStopsAtTheEdge)
{
    scroll->setContentOffset({0, 3500});
    drag({200, 390}, {0, -300}, 4);
    settle();
    EXPECT_EQ(scroll->contentOffset().y, 3600); // content 4000 minus the 400-point view
}

TEST_F(ScrollViewTest, ContentInsetWidensTheRange)
{
    scroll->setContentInset({20, 0, 30, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, -20}));
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 3630}));
    scroll->setContentSize({400, 100}); // shorter than the view: rests at the top inset
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, -20}));
    drag({200, 300}, {0, -100}, 5);
    EXPECT_EQ(scroll->contentOffset().y, 0); // nothing to scroll: the drag never began
    EXPECT_TRUE(delegate->calls.empty());
    scroll->alwaysBounceVertical = true;
    drag({200, 300}, {0, -100}, 5);
    settle();
    EXPECT_EQ(scroll->contentOffset().y, -20);
}

TEST_F(ScrollViewTest, AnimatedContentOffsetEasesThenReports)
{
    scroll->setContentOffset({0, 600}, true);
    loop().advance(0.15);
    double mid = scroll->contentOffset().y;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 600);
    loop().advance(0.3);
    EXPECT_EQ(scroll->contentOffset().y, 600);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didEndAnimation"}));
    // Without animation it moves at once.
    scroll->setContentOffset({0, 10}, false);
    EXPECT_EQ(scroll->contentOffset().y, 10);
}

TEST_F(ScrollViewTest, TouchDownCatchesADeceleration)
{
    drag({200, 390}, {0, -300}, 6);
    loop().advance(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    host->pointerDown({200, 200});
    EXPECT_FALSE(scroll->isDecelerating());
    double y = scroll->contentOffset().y;
    loop().advance(1);
    EXPECT_EQ(scroll->contentOffset().y, y);
    host->pointerUp({200, 200});
}

TEST_F(ScrollViewTest, IndicatorShowsWhileScrollingAndFadesAfter)
{
    scroll->setContentOffset({0, 500}); // from code: nothing to show
    EXPECT_EQ(scroll->verticalIndicator(), nullptr);
    auto late = std::make_shared<View>(Rect{0, 0, 400, 4000}); // content added before the bar shows
    scroll->addSubview(late);

    drag({200, 300}, {0, -150}, 10, false);
    const Layer* bar = scroll->verticalIndicator();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->opacity(), 1);
    auto& layers = scroll->layer().sublayers();
    auto at = [&](const Layer* l) { return std::find_if(layers.begin(), layers.end(), [&](auto& x) { return x.get() == l; }); };
    EXPECT_GT(at(bar), at(&late->layer())); // drawn over the content
    // Thin, at the right edge, as long as the visible share of the content, placed by
    // how far down the content is; frames are in content coordinates.
    double y = scroll->contentOffset().y;
    const double track = 400 - 2 * ScrollView::kIndicatorInset;
    const double length = track * 400 / 4000;
    Rect f = bar->frame();
    EXPECT_DOUBLE_EQ(f.width(), ScrollView::kIndicatorThickness);
    EXPECT_DOUBLE_EQ(f.maxX(), 400 - ScrollView::kIndicatorInset);
    EXPECT_NEAR(f.height(), length, 1e-9);
    EXPECT_NEAR(f.y(), y + ScrollView::kIndicatorInset + y / 3600 * (track - length), 1e-9);
    // Nothing to scroll sideways: that bar stays hidden.
    ASSERT_NE(scroll->horizontalIndicator(), nullptr);
    EXPECT_TRUE(scroll->horizontalIndicator()->isHidden());

    loop().advance(2); // a finger resting on the content keeps it shown
    EXPECT_EQ(bar->opacity(), 1);
    host->pointerUp({200, 150});
    loop().advance(ScrollView::kIndicatorHold - 0.05);
    EXPECT_EQ(bar->opacity(), 1);
    loop().advance(0.05 + ScrollView::kIndicatorFade / 2);
    double mid = bar->presentation().opacity;
    EXPECT_GT(mid, 0.05);
    EXPECT_LT(mid, 0.95);
    loop().runUntilIdle();
    EXPECT_EQ(bar->opacity(), 0);
    EXPECT_EQ(bar->presentation().opacity, 0);

    // A fling keeps it up until the deceleration stops, then for the hold.
    drag({200, 390}, {0, -300}, 6);
    ASSERT_TRUE(scroll->isDecelerating());
    loop().advance(ScrollView::kIndicatorHold + ScrollView::kIndicatorFade);
    ASSERT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(bar->opacity(), 1);
    settle();
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(bar->opacity(), 0);

    // Pulled past the top, the bar shortens.
    scroll->setContentOffset({0, 0});
    drag({200, 100}, {0, 200}, 10, false);
    EXPECT_LT(bar->frame().height(), length);
    EXPECT_GE(bar->frame().height(), 2 * ScrollView::kIndicatorThickness);
    host->pointerUp({200, 300});
    settle();

    // With the flag off it never shows.
    scroll->showsVerticalScrollIndicator = false;
    drag({200, 300}, {0, -100}, 5, false);
    EXPECT_TRUE(bar->isHidden());
    host->pointerUp({200, 200});
}

class ZoomTest : public ScrollViewTest {
protected:
    std::shared_ptr<View> image = std::make_shared<View>(Rect{0, 0, 400, 400});
    void SetUp() override
    {
        ScrollViewTest::SetUp();
        scroll->setContentSize({400, 400});
        scroll->addSubview(image);
        delegate->zoomTarget = image;
        scroll->setMaximumZoomScale(5);
    }
};

TEST_F(ZoomTest, ZoomScaleIsClampedAndSizesTheContent)
{
    struct Case {
        double asked, got;
    };
    for (Case c : {Case{2, 2}, Case{9, 5}, Case{0.2, 1}, Case{5, 5}}) {
        scroll->setZoomScale(c.asked);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.got);
        EXPECT_DOUBLE_EQ(scroll->contentSize().width, 400 * c.got);
        EXPECT_DOUBLE_EQ(image->frame().x(), 0);
        EXPECT_DOUBLE_EQ(image->frame().width(), 400 * c.got);
    }
    // Zooming about the centre keeps the centre point fixed.
    scroll->setZoomScale(1);
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->contentOffset(), (Point{200, 200}));
}

TEST_F(ZoomTest, PinchPastTheLimitSettlesAtIt)
{
    host->pinchAt({200, 200}, 3); // Ctrl + wheel path
    EXPECT_GT(scroll->zoomScale(), 2.5);
    for (int i = 0; i < 3; ++i)
        host->pinchAt({200, 200}, 3);
    EXPECT_GT(scroll->zoomScale(), 5); // rubber band past the maximum while pinching
    settle(1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 5);
    EXPECT_EQ(delegate->calls.back(), "didEndZooming");
    EXPECT_DOUBLE_EQ(delegate->endZoomScale, 5);
    EXPECT_GT(delegate->zooms, 0);

    scroll->bouncesZoom = false;
    for (int i = 0; i < 3; ++i)
        host->pinchAt({200, 200}, 0.3);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
}

TEST_F(ZoomTest, AnimatedZoomReportsTheEnd)
{
    scroll->setZoomScale(3, true);
    loop().advance(0.1);
    EXPECT_GT(scroll->zoomScale(), 1);
    EXPECT_LT(scroll->zoomScale(), 3);
    settle(1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didEndZooming"}));
}

TEST_F(ZoomTest, NoPinchWithoutAZoomView)
{
    delegate->zoomTarget = nullptr;
    host->pinchAt({200, 200}, 3);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
}

// Fingers 11 and 12 move together, one frame per step, from `a0`/`b0` to `a1`/`b1`.
void moveFingers(HeadlessWindowHost& host, Point a0, Point b0, Point a1, Point b1, int steps)
{
    for (int i = 1; i <= steps; ++i) {
        RunLoop::main().advance(1.0 / 60);
        double f = double(i) / steps;
        host.window().touchDispatcher().moved({{11, a0 + (a1 - a0) * f}, {12, b0 + (b1 - b0) * f}});
    }
}

// Two fingers about (200, 200) start a pinch without moving their centroid, then spread
// to 200 points apart while the centroid moves 50 points down.
void pinchAndMoveDown(HeadlessWindowHost& host)
{
    host.window().touchDispatcher().began({{11, {150, 200}}, {12, {250, 200}}});
    moveFingers(host, {150, 200}, {250, 200}, {140, 200}, {260, 200}, 2);
    moveFingers(host, {140, 200}, {260, 200}, {100, 250}, {300, 250}, 8);
}

TEST_F(ZoomTest, TwoFingersPanAndZoomAboutTheirCentroid)
{
    scroll->setZoomScale(2); // 800 x 800 content, offset (200, 200)
    ASSERT_EQ(scroll->contentOffset(), (Point{200, 200}));
    // Content point (200, 200) lies under the fingers' centroid (200, 200) in the view.
    pinchAndMoveDown(*host);
    using S = GestureRecognizer::State;
    EXPECT_EQ(scroll->panGestureRecognizer().state(), S::Changed);
    EXPECT_EQ(scroll->pinchGestureRecognizer().state(), S::Changed);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_TRUE(scroll->isZooming());
    EXPECT_NEAR(scroll->zoomScale(), 4, 1e-9);
    // At zoom 4 that content point sits under the new centroid (200, 250).
    EXPECT_NEAR(scroll->contentOffset().x, 200 * 4 - 200, 1e-6);
    EXPECT_NEAR(scroll->contentOffset().y, 200 * 4 - 250, 1e-6);

    // Lifting both together ends the zoom where it is, without a fling.
    host->window().touchDispatcher().ended({{11, {100, 250}}, {12, {300, 250}}});
    Point resting = scroll->contentOffset();
    settle(1);
    EXPECT_EQ(scroll->contentOffset(), resting);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBegin", "didEndDragging", "didEndZooming"}));
}

TEST_F(ZoomTest, OneFingerLeftFromAPinchKeepsDraggingWithoutAJump)
{
    scroll->setZoomScale(2);
    pinchAndMoveDown(*host);
    Point afterPinch = scroll->contentOffset();
    host->touchUp(12, {300, 250});
    EXPECT_FALSE(scroll->isZooming());
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset(), afterPinch); // the centroid jumped to the finger left; the content did not
    loop().advance(1.0 / 60);
    host->touchMove(11, {100, 210});
    EXPECT_NEAR(scroll->contentOffset().y, afterPinch.y + 40, 1e-6);
    EXPECT_NEAR(scroll->contentOffset().x, afterPinch.x, 1e-6);
    loop().advance(0.5);
    host->touchUp(11, {100, 210});
    settle(1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4);
}

TEST_F(ZoomTest, TwoFingersOnContentThatFitsZoomAndMoveIt)
{
    // At zoom 1 the content fits, so nothing could scroll when the fingers land.
    host->window().touchDispatcher().began({{11, {150, 200}}, {12, {250, 200}}});
    moveFingers(*host, {150, 200}, {250, 200}, {140, 200}, {260, 200}, 2);
    moveFingers(*host, {140, 200}, {260, 200}, {130, 170}, {270, 170}, 6);
    EXPECT_NEAR(scroll->zoomScale(), 1.4, 1e-9);
    // Content point (200, 200) follows the centroid to (200, 170).
    EXPECT_NEAR(scroll->contentOffset().x, 200 * 1.4 - 200, 1e-6);
    EXPECT_NEAR(scroll->contentOffset().y, 200 * 1.4 - 170, 1e-6);
    host->window().touchDispatcher().ended({{11, {130, 170}}, {12, {270, 170}}});
}

// A scroll view whose single fingers draw on a pass view: it refuses its gestures for one
// touch and hands its raw touches on.
class OneFingerDrawsScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    std::shared_ptr<TouchLog> passView;
    bool pointInside(Point, const Event*) override { return true; }
    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override
    {
        if (g.numberOfTouches() == 1)
            return false;
        return ScrollView::gestureRecognizerShouldBegin(g);
    }
    void touchesBegan(const TouchSet& t, const Event& e) override { passView->touchesBegan(t, e); }
    void touchesMoved(const TouchSet& t, const Event& e) override { passView->touchesMoved(t, e); }
    void touchesEnded(const TouchSet& t, const Event& e) override { passView->touchesEnded(t, e); }
    void touchesCancelled(const TouchSet& t, const Event& e) override { passView->touchesCancelled(t, e); }
};

TEST_F(ZoomTest, OneFingerReachesThePassViewWhileTwoFingersZoom)
{
    auto drawing = std::make_shared<OneFingerDrawsScrollView>(Rect{0, 0, 400, 400});
    drawing->passView = std::make_shared<TouchLog>(Rect{0, 0, 400, 400});
    useScrollView(drawing);
    drawing->setContentSize({400, 400});
    drawing->addSubview(image);
    drawing->setMaximumZoomScale(5);
    drawing->setZoomScale(2);
    Point start = drawing->contentOffset();

    drag({200, 200}, {60, 80}, 6);
    EXPECT_EQ(drawing->contentOffset(), start);
    EXPECT_DOUBLE_EQ(drawing->zoomScale(), 2);
    auto& events = drawing->passView->events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "began");
    EXPECT_EQ(std::count(events.begin(), events.end(), "moved"), 6);
    EXPECT_EQ(events.back(), "ended");

    events.clear();
    pinchAndMoveDown(*host);
    EXPECT_NEAR(drawing->zoomScale(), 4, 1e-9);
    EXPECT_FALSE(drawing->contentOffset() == start);
    EXPECT_EQ(events.back(), "cancelled"); // the gesture took the fingers from the drawing
    host->window().touchDispatcher().ended({{11, {100, 250}}, {12, {300, 250}}});
}

TEST_F(ScrollViewTest, RefusedGestureLeavesTouchesToTheView)
{
    auto refusing = std::make_shared<RefusingScrollView>(Rect{0, 0, 400, 400});
    useScrollView(refusing);
    auto content = std::make_shared<TouchLog>(Rect{0, 0, 400, 4000});
    refusing->addSubview(content);

    drag({200, 350}, {0, -100}, 5); // lower half: refused
    EXPECT_GE(refusing->refusals, 1);
    EXPECT_EQ(refusing->contentOffset().y, 0);
    EXPECT_EQ(content->events.front(), "began");
    EXPECT_EQ(content->events.back(), "ended");
    EXPECT_EQ(std::count(content->events.begin(), content->events.end(), "cancelled"), 0);

    content->events.clear();
    drag({200, 150}, {0, 100}, 5, false); // upper half: scrolls, the view's touches are cancelled
    EXPECT_EQ(content->events.back(), "cancelled");
    host->pointerUp({200, 250});
}

TEST_F(ScrollViewTest, WheelScrollsTheScrollViewUnderThePointer)
{
    auto inner = std::make_shared<ScrollView>(Rect{0, 0, 400, 100});
    inner->setContentSize({1200, 100}); // scrolls sideways only
    scroll->addSubview(inner);
    ASSERT_TRUE(host->onScroll);
    host->onScroll({100, 50}, 0, 60); // vertical wheel over the horizontal list: the outer one moves
    EXPECT_EQ(scroll->contentOffset().y, 60);
    EXPECT_EQ(inner->contentOffset().x, 0);
    host->onScroll({100, 20}, 40, 0); // the list moved up with the outer content
    EXPECT_EQ(inner->contentOffset().x, 40);
    host->onScroll({100, 300}, 0, -500); // clamped, no bounce
    EXPECT_EQ(scroll->contentOffset().y, 0);
    host->onScroll({100, 600}, 0, 60); // outside every scroll view
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

} // namespace
} // namespace qm
