// The brush driven by real touches through the scroll view that forwards them, as on the
// edit screen: what it paints (only shadows), what it hands over, and when.

#include "platform/views/Window.h"
#include "results/edit/BrushFlow.h"
#include "tests/support/TestSupport.h"
#include "ui/touch/UIScrollViewMultitouch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

// Brush settings the tests change directly. The starting values give a stroke width of 42.5 with
// no softening at window scale 2, the first row of the width table below.
class Settings : public BrushFlowValue {
public:
    double sizeValue = 0.5, hardnessValue = 1.0, opacityValue = 0.5;
    double size() const override { return sizeValue; }
    double hardness() const override { return hardnessValue; }
    double opacity() const override { return opacityValue; }
};

// Keeps the order of delegate calls and every path handed over. A finished entry may be null, as
// with a lift before any stroke.
class Recorder : public BrushFlowDelegate {
public:
    std::vector<std::string> calls;
    std::vector<PathRef> finished, cancelled, moved;
    void brushDidBegin() override { calls.push_back("begin"); }
    void brushDidMove(const PathRef& p) override
    {
        calls.push_back("move");
        moved.push_back(p);
    }
    void brushDidFinish(const PathRef& p) override
    {
        calls.push_back("finish");
        finished.push_back(p);
    }
    void brushDidCancel(const PathRef& p) override
    {
        calls.push_back("cancel");
        cancelled.push_back(p);
    }
};

// Rect comparison edge by edge; outlines are built from curves, so exact equality is not expected.
void expectNear(const Rect& actual, const Rect& expected, double tolerance = 0.01)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// Names the picture as the view the scroll view zooms; the pinch test needs a zoomable view.
class ZoomPicture : public ScrollViewDelegate {
public:
    View* picture = nullptr;
    View* viewForZooming(ScrollView&) override { return picture; }
};

// The edit screen's arrangement in small: a picture area holding the zoomable picture and,
// over it, the brush whose crop covers the picture; the scroll view passes one finger on.
class BrushFlowTest : public test::VirtualClockTest {
protected:
    // The window scale; the brush's softness depends on it (R = 65 / s in the width table).
    static constexpr double kScale = 2;
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{400, 600}, kScale);
    std::shared_ptr<View> gallery = std::make_shared<View>(Rect{0, 100, 400, 400});
    // The scroll view's frame matches the crop's frame set in SetUp, so the crop and the unzoomed
    // picture cover the same area of the gallery.
    std::shared_ptr<UIScrollViewMultitouch> scroll = std::make_shared<UIScrollViewMultitouch>(Rect{50, 50, 300, 300});
    std::shared_ptr<View> picture = std::make_shared<View>(Rect{0, 0, 300, 300});
    std::shared_ptr<BrushFlow> brush = std::make_shared<BrushFlow>();
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ZoomPicture> zoom = std::make_shared<ZoomPicture>();

    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window->addSubview(gallery);
        gallery->addSubview(scroll);
        scroll->addSubview(picture);
        // With the picture ignoring touches, a hit inside the picture area resolves to the scroll
        // view, which forwards single fingers to the brush.
        picture->setUserInteractionEnabled(false);
        scroll->setContentSize({300, 300});
        scroll->setMaximumZoomScale(5);
        zoom->picture = picture.get();
        scroll->setDelegate(zoom);
        gallery->addSubview(brush);
        brush->setFrame(gallery->bounds());
        brush->crop->setFrame({50, 50, 300, 300});
        brush->value = settings;
        brush->delegate = recorder;
        brush->enableFlow = true;
        // The scroll view hands single-finger touches to the brush; the brush itself takes none.
        scroll->passView = brush;
        window->prepareFrame();
    }

    // Crop coordinates to window coordinates. The crop sits at (50, 50) in the brush, which fills
    // the gallery at y 100, so crop (10, 10) is window (60, 160).
    Point inWindow(Point cropPoint) const { return brush->crop->convert(cropPoint, nullptr); }

    void down(Point cropPoint) { window->touchDispatcher().began({{1, inWindow(cropPoint)}}); }
    void move(Point cropPoint)
    {
        // Each move comes 0.016 virtual seconds after the previous touch, so the moves of a stroke
        // are spread over time rather than arriving at one instant.
        loop().advance(0.016);
        window->touchDispatcher().moved({{1, inWindow(cropPoint)}});
    }
    void up(Point cropPoint) { window->touchDispatcher().ended({{1, inWindow(cropPoint)}}); }
    // One finger from `from` to `to` in `steps` equal moves, in crop coordinates.
    void drag(Point from, Point to, int steps = 5)
    {
        // drag({10, 10}, {110, 10}) with 5 steps moves to x 30, 50, 70, 90 and 110, then lifts at
        // 110.
        down(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (double(i) / steps));
        up(to);
    }
};

TEST_F(BrushFlowTest, FirstDrawingPutsBothLayersOnTheCropAndTakesNoTouchesItself)
{
    EXPECT_TRUE(brush->didLoad());
    EXPECT_EQ(brush->crop->superview(), brush.get());
    ASSERT_EQ(brush->crop->layer().sublayers().size(), 2u);
    EXPECT_EQ(brush->crop->layer().sublayers()[0], brush->shape);
    EXPECT_EQ(brush->crop->layer().sublayers()[1], brush->shapeSup);
    EXPECT_EQ(brush->crop->backgroundColor(), Color::clear());
    EXPECT_FALSE(brush->isUserInteractionEnabled());
    EXPECT_EQ(brush->path().lineCap, LineCap::round);
    EXPECT_EQ(brush->pathSup().lineJoin, LineJoin::round);
    // Every point is inside; a hit on the picture area still lands on the scroll view.
    EXPECT_TRUE(brush->pointInside({-500, -500}, nullptr));
    EXPECT_EQ(window->hitTest({200, 300}, nullptr), scroll);
}

// W is 42.5, so the capsule reaches 21.25 past every point of the segment from (10, 10) to (110,
// 10).
TEST_F(BrushFlowTest, AHorizontalDragHandsOverTheCapsuleOfTheStrokeAtWidthW)
{
    drag({10, 10}, {110, 10});
    ASSERT_EQ(recorder->finished.size(), 1u);
    ASSERT_TRUE(recorder->finished[0]);
    const BezierPath& mask = *recorder->finished[0];
    // 42.5 points high, from 21.25 before the start to 21.25 past the end.
    expectNear(mask.bounds(), {-11.25, -11.25, 142.5, 42.5});
    // 31 lies inside the edge at 10 + 21.25 = 31.25; 32 lies outside it.
    EXPECT_TRUE(mask.contains({60, 31}));
    EXPECT_FALSE(mask.contains({60, 32}));
    EXPECT_TRUE(mask.contains({-11, 10}));
    EXPECT_FALSE(mask.contains({-11.5, 10}));
    // (-8, -8) is about 25.5 from the start point, beyond the 21.25 radius, but it lies within a
    // square cap's corner.
    EXPECT_FALSE(mask.contains({-8, -8})) << "round ends, not square";
    EXPECT_EQ(recorder->calls.front(), "begin");
    EXPECT_EQ(recorder->calls.back(), "finish");
    // One move call for each of the drag's five moves.
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "move"), 5);
}

TEST_F(BrushFlowTest, AStrokeShowsOnlyAsTheShadowsOfTwoPathlessLayers)
{
    brush->color = Color::rgb(1.0, 0.271, 0.227);
    settings->opacityValue = 0.4;
    down({20, 20});
    move({40, 20});
    move({60, 30});

    // Both layers draw nothing of their own; the stroke and the cursor show only through
    // unblurred, unoffset shadows in the brush colour.
    for (const auto& layer : {brush->shape, brush->shapeSup}) {
        EXPECT_EQ(layer->path(), nullptr) << "no path of its own";
        ASSERT_TRUE(layer->shadowPath());
        EXPECT_EQ(layer->shadowColor(), brush->color);
        EXPECT_EQ(layer->shadowOffset(), (Size{0, 0}));
        EXPECT_EQ(layer->shadowRadius(), 0);
    }
    // The stroke layer takes the setting's opacity, while the cursor disc stays fully opaque.
    EXPECT_EQ(brush->shape->shadowOpacity(), 0.4);
    EXPECT_EQ(brush->shapeSup->shadowOpacity(), 1.0);
    // The stroke so far, and the cursor disc of diameter W under the finger.
    EXPECT_EQ(*brush->shape->shadowPath(), brush->path().strokedOutline(42.5));
    expectNear(brush->shapeSup->shadowPath()->bounds(), {60 - 21.25, 30 - 21.25, 42.5, 42.5});
    // The path handed on each move is the same object the stroke layer's shadow shows.
    EXPECT_EQ(recorder->moved.back(), brush->shape->shadowPath());

    up({60, 30});
    // Handed over, then cleared: both shadows show empty paths.
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_FALSE(recorder->finished[0]->isEmpty());
    EXPECT_TRUE(brush->path().isEmpty());
    EXPECT_TRUE(brush->pathSup().isEmpty());
    EXPECT_TRUE(brush->shape->shadowPath()->isEmpty());
    EXPECT_TRUE(brush->shapeSup->shadowPath()->isEmpty());
}

// Both getters and a fresh stroke are checked for each case. For example, the width of 130 gives
// finished bounds of {35, 35, 180, 130} for the stroke from (100, 100) to (150, 100).
TEST_F(BrushFlowTest, WidthAndSoftnessFollowSizeHardnessAndTheWindowScale)
{
    struct Case {
        double size, hardness, scale, width, radius;
    };
    const Case cases[] = {
        {0.5, 1.0, 2, 42.5, 0},     // the defaults: hard edged
        {1.0, 0.0, 2, 130, 32.5},   // R = 65 / s
        {1.0, 0.0, 3, 130, 65.0 / 3},
        {0.0, 1.0, 2, 20, 0},
        {0.0, 0.5, 1, 30, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " hardness " + std::to_string(c.hardness));
        // The window scale changes between cases, and only the softness follows it: 32.5 at scale
        // 2 and 65 / 3 at scale 3.
        window->setScale(c.scale);
        settings->sizeValue = c.size;
        settings->hardnessValue = c.hardness;
        EXPECT_DOUBLE_EQ(brush->currentStrokeWidth(), c.width);
        EXPECT_DOUBLE_EQ(brush->currentSoftness(), c.radius);
        drag({100, 100}, {150, 100}, 2);
        // The finished outline is the stroke at width W; the paint was softened by R.
        expectNear(recorder->finished.back()->bounds(), {100 - c.width / 2, 100 - c.width / 2, 50 + c.width, c.width});
        EXPECT_DOUBLE_EQ(brush->shape->shadowRadius(), c.radius);
        EXPECT_DOUBLE_EQ(brush->shapeSup->shadowRadius(), c.radius);
    }
}

// A lift before any stroke hands over a null path. After a stroke has finished and been cleared, a
// lift hands over an empty path object. That gives three entries: null, the drag's, and the empty
// one.
TEST_F(BrushFlowTest, ATouchThatLiftsWithoutMovingHandsOverWhatTheLastStrokeLeft)
{
    // Before any stroke there is no path at all.
    down({30, 30});
    up({30, 30});
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(recorder->finished[0], nullptr);

    drag({30, 30}, {80, 30});
    down({30, 30});
    up({30, 30});
    ASSERT_EQ(recorder->finished.size(), 3u);
    ASSERT_TRUE(recorder->finished[2]);
    EXPECT_TRUE(recorder->finished[2]->isEmpty());
}

// A cancel reports the stroke as it stood, never calls finish, and empties both shadows.
TEST_F(BrushFlowTest, ACancelledStrokeIsClearedWithoutBeingHandedOver)
{
    down({30, 30});
    move({60, 30});
    move({90, 30});
    window->touchDispatcher().cancelled({1});
    EXPECT_TRUE(recorder->finished.empty());
    ASSERT_EQ(recorder->cancelled.size(), 1u);
    ASSERT_TRUE(recorder->cancelled[0]);
    EXPECT_FALSE(recorder->cancelled[0]->isEmpty()) << "the stroke as it stood";
    EXPECT_TRUE(brush->shape->shadowPath()->isEmpty());
    EXPECT_TRUE(brush->shapeSup->shadowPath()->isEmpty());
}

// The fingers start 40 apart and spread by 16 a step to 120 apart, a threefold pinch. The zoom
// only has to pass 1.5.
TEST_F(BrushFlowTest, ASecondFingerTurnsTheStrokeIntoAZoom)
{
    window->touchDispatcher().began({{1, inWindow({100, 100})}});
    window->touchDispatcher().began({{2, inWindow({140, 100})}});
    for (int i = 1; i <= 5; ++i) {
        loop().advance(0.016);
        window->touchDispatcher().moved({{1, inWindow({100.0 - 8 * i, 100})}, {2, inWindow({140.0 + 8 * i, 100})}});
    }
    window->touchDispatcher().ended({{1, inWindow({60, 100})}, {2, inWindow({180, 100})}});
    // Lets any work the pinch left queued run before the zoom scale is read.
    loop().runUntilIdle();
    EXPECT_GT(scroll->zoomScale(), 1.5);
    EXPECT_TRUE(recorder->finished.empty()) << "no mask from a pinch";
    // The first finger's stroke had begun, so the pinch cancels it once instead of finishing it.
    EXPECT_EQ(recorder->cancelled.size(), 1u);
}

TEST_F(BrushFlowTest, WithoutFlowNothingIsPaintedOrBegun)
{
    // With flow off, touches still reach the brush, but it keeps no path, sets no shadow and tells
    // the delegate nothing.
    brush->enableFlow = false;
    down({30, 30});
    move({60, 30});
    EXPECT_TRUE(brush->path().isEmpty());
    EXPECT_EQ(brush->shape->shadowPath(), nullptr);
    EXPECT_TRUE(std::find(recorder->calls.begin(), recorder->calls.end(), "begin") == recorder->calls.end());
    EXPECT_TRUE(recorder->moved.empty());
}

TEST_F(BrushFlowTest, DotAndLassoModesPaintTheirOwnShapes)
{
    brush->type = FlowType::dot;
    drag({40, 40}, {100, 40}, 3);
    ASSERT_FALSE(recorder->finished.empty());
    // Only a disc at the last point, unstroked.
    expectNear(recorder->finished.back()->bounds(), {100 - 21.25, 40 - 21.25, 42.5, 42.5});

    // In shape mode the points (0, 0), (100, 0) and (100, 100) form a triangle; the fill shadow is
    // at 0.3 and the outline shadow at 1.0.
    brush->type = FlowType::shape;
    down({0, 0});
    move({100, 0});
    move({100, 100});
    EXPECT_EQ(brush->shape->shadowOpacity(), 0.3);
    EXPECT_EQ(brush->shape->shadowRadius(), 0);
    // The polygon itself is the fill; its outline at width 1 is the line.
    expectNear(brush->shape->shadowPath()->bounds(), {0, 0, 100, 100});
    expectNear(brush->shapeSup->shadowPath()->bounds(), {-0.5, -0.5, 101, 101});
    EXPECT_EQ(brush->shapeSup->shadowOpacity(), 1.0);
    up({100, 100});
    // (90, 50) lies inside the triangle, where y ≤ x; (10, 50) does not.
    EXPECT_TRUE(recorder->finished.back()->contains({90, 50}));
    EXPECT_FALSE(recorder->finished.back()->contains({10, 50}));
}

} // namespace
} // namespace qm
