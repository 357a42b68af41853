/*
 * Tests how UIScrollViewMultitouch shares touches with the view in its passView: one finger
 * landing on that view goes to it and leaves the picture still, one finger elsewhere or with no
 * passView pans, and two fingers pinch-zoom and take the touches away from it. The fixture puts a
 * 800×1200 picture in a 400×600 scroll view, adds the brush on top as a sibling of the scroll
 * view, and links the two through passView. Touches are fed to the window's dispatcher while the
 * virtual clock is advanced by hand.
 */
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"
#include "ui/touch/UIScrollViewMultitouch.h"

namespace qm {
namespace {

// Records what reaches it, by phase and touch count.
class TouchLog : public View {
public:
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const TouchSet& t, const Event&) override { events.push_back("began" + std::to_string(t.size())); }
    void touchesMoved(const TouchSet& t, const Event&) override { events.push_back("moved" + std::to_string(t.size())); }
    void touchesEnded(const TouchSet& t, const Event&) override { events.push_back("ended" + std::to_string(t.size())); }
    void touchesCancelled(const TouchSet& t, const Event&) override { events.push_back("cancelled" + std::to_string(t.size())); }
};

class ZoomDelegate : public ScrollViewDelegate {
public:
    View* content = nullptr;
    std::vector<std::pair<View*, double>> zoomEnds;
    View* viewForZooming(ScrollView&) override { return content; }
    void scrollViewDidEndZooming(ScrollView&, View* view, double scale) override { zoomEnds.push_back({view, scale}); }
};

// The edit screen's arrangement: a zoomable picture and, over it, a drawing view that
// takes no touches of its own.
class MultitouchScrollTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{400, 600}, 1);
    std::shared_ptr<UIScrollViewMultitouch> scroll = std::make_shared<UIScrollViewMultitouch>(Rect{0, 0, 400, 600});
    std::shared_ptr<View> picture = std::make_shared<View>(Rect{0, 0, 800, 1200});
    // The brush spans y 100 to 600 across the full width, so a finger at y 300 lands on it and a
    // finger at y 50 does not.
    std::shared_ptr<TouchLog> brush = std::make_shared<TouchLog>(Rect{0, 100, 400, 500});
    std::shared_ptr<ZoomDelegate> delegate = std::make_shared<ZoomDelegate>();

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window->addSubview(scroll);
        scroll->addSubview(picture);
        scroll->setContentSize({800, 1200});
        scroll->setMaximumZoomScale(5);
        delegate->content = picture.get();
        scroll->setDelegate(delegate);
        // With interaction off, hit-testing does not pick the brush, so anything it logs must have
        // been forwarded by the scroll view through passView.
        brush->setUserInteractionEnabled(false);
        window->addSubview(brush);
        scroll->passView = brush;
    }
    TouchDispatcher& touches() { return window->touchDispatcher(); }
    // One finger (id 1) moves in `steps` equal parts 16 ms apart. For example, from {200, 300} by
    // {-80, -60} with 5 steps it passes {184, 288}, {168, 276} and so on, ending at {120, 240}.
    // The last 16 ms lets work scheduled on the end run.
    void drag(Point from, Point by, int steps = 5)
    {
        touches().began({{1, from}});
        for (int i = 1; i <= steps; ++i) {
            loop().advance(0.016);
            touches().moved({{1, from + by * (double(i) / steps)}});
        }
        touches().ended({{1, from + by}});
        loop().advance(0.016);
    }
};

TEST_F(MultitouchScrollTest, OneFingerOnThePassViewDrawsAndThePictureStaysStill)
{
    scroll->setContentOffset({100, 100});
    drag({200, 300}, {-80, -60});
    // Five "moved1" entries match drag's default of five steps, so every move reached the brush.
    EXPECT_EQ(brush->events, (std::vector<std::string>{"began1", "moved1", "moved1", "moved1", "moved1", "moved1", "ended1"}));
    EXPECT_EQ(scroll->contentOffset(), (Point{100, 100}));
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_FALSE(scroll->isDragging());
    // The pan was refused once, with the zoom-ended report.
    ASSERT_EQ(delegate->zoomEnds.size(), 1u);
    EXPECT_EQ(delegate->zoomEnds[0], (std::pair<View*, double>{nullptr, 0}));
}

TEST_F(MultitouchScrollTest, OneFingerAboveThePassViewOrWithoutOnePans)
{
    // y = 50 is above the drawing view's top edge.
    drag({200, 50}, {0, -40});
    EXPECT_TRUE(brush->events.empty());
    EXPECT_GT(scroll->contentOffset().y, 0);
    // Runs the work left over from the first drag so it cannot shift the offset after it is reset
    // below.
    loop().runUntilIdle();

    scroll->passView = nullptr;
    // Without a passView, the same spot over the brush must pan like any other.
    scroll->setContentOffset({0, 0});
    drag({200, 300}, {0, -40});
    EXPECT_TRUE(brush->events.empty());
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_TRUE(delegate->zoomEnds.empty());
}

TEST_F(MultitouchScrollTest, TwoFingerPinchZoomsAndCancelsTheDrawing)
{
    // The first finger arrives alone, so the brush is expected to see "began1" before the second
    // finger makes it a pinch.
    touches().began({{1, {180, 300}}});
    touches().began({{2, {220, 300}}});
    for (int i = 1; i <= 5; ++i) {
        loop().advance(0.016);
        // Each finger moves 10 points outward per step, so their gap grows from 40 to 140 points.
        // That is a 3.5× spread, which is why the check below only asks for more than 1.5.
        touches().moved({{1, {180.0 - 10 * i, 300}}, {2, {220.0 + 10 * i, 300}}});
    }
    touches().ended({{1, {130, 300}}, {2, {270, 300}}});
    loop().runUntilIdle();
    EXPECT_GT(scroll->zoomScale(), 1.5);
    EXPECT_TRUE(delegate->zoomEnds.size() >= 1 && delegate->zoomEnds.back().first == picture.get())
        << "the zoom ended as a real zoom, not a refused one-finger start";
    // The drawing saw the fingers arrive and then lost them to the pinch.
    ASSERT_FALSE(brush->events.empty());
    EXPECT_EQ(brush->events.front(), "began1");
    // "cancelled2" means both fingers were taken away from the brush at once.
    EXPECT_NE(std::find(brush->events.begin(), brush->events.end(), "cancelled2"), brush->events.end());
    // Neither finger may end normally on the brush once the pinch has claimed them.
    EXPECT_EQ(std::count(brush->events.begin(), brush->events.end(), "ended1")
                  + std::count(brush->events.begin(), brush->events.end(), "ended2"),
              0);
}

} // namespace
} // namespace qm
