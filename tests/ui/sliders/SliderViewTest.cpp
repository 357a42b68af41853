/*
 * Tests the pop-up slider shown from a button: where the body sits, how it opens, the track it
 * draws, and how knob drags report fractions through the begin, change and end callbacks. A
 * fixture presents a slider over a source button and logs every callback as text so the order of
 * calls can be compared. Other tests check that an outside touch closes it, that only a touch on
 * the source is swallowed, and that a pointer probe with no touch leaves it open. A last test
 * checks that destroying a SliderDrag detaches its two track layers.
 */
#include "platform/graphics/BezierPath.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/views/BlurView.h"
#include "tests/ui/sliders/SliderFixture.h"
#include "ui/sliders/SliderDrag.h"
#include "ui/sliders/SliderView.h"

#include <cmath>

namespace qm {
namespace {

// Each callback appends a line such as "begin" or "change 70" to `calls`, with fractions rounded
// to whole percent so exact strings can be compared.
class SliderViewTest : public test::SliderFixture {
protected:
    // Press counters handed to addButton; a test reads them to see whether a tap reached that
    // button or was swallowed.
    int presses = 0, otherPresses = 0;
    // `source` is the button the slider is presented from; `other` sits well below it, outside any
    // slider body.
    std::shared_ptr<Button> source, other;
    // Loop tests replace this with a fresh instance for each case and remove the previous one from
    // its superview first.
    std::shared_ptr<SliderView> slider = std::make_shared<SliderView>();
    std::vector<std::string> calls;

    void SetUp() override
    {
        // The base fixture must set up first so that root() exists before the buttons are added to
        // it.
        SliderFixture::SetUp();
        source = addButton({170, 500, 50, 40}, presses);
        other = addButton({20, 700, 80, 40}, otherPresses);
    }
    // The 150 passed below is the track length that the expected knob frames use (knob x = 5 +
    // fraction × 150). The 10 matches the gap between body and button in the expected placements.
    void present(bool horizontal, double initial = 0.2, bool withChange = true)
    {
        // Left empty when `withChange` is false; the test for a slider with no change callback
        // relies on this.
        std::function<void(double)> change;
        if (withChange)
            change = [this](double f) { calls.push_back("change " + std::to_string(std::lround(f * 100))); };
        slider->present(
            root(), source, horizontal, true, change, [this] { calls.push_back("begin"); }, 10, 150, initial,
            [this](double f) { calls.push_back("end " + std::to_string(std::lround(f * 100))); });
        // Settles just past the open animation so that frames and alpha read afterwards are the
        // final ones.
        settle(SliderView::kAnimationDuration + 0.01);
    }
    // The slider's body in window points.
    Rect body() const { return slider->convert(slider->bounds(), nullptr); }
    // (20, 20) is the centre of the 40 × 40 knob in its own coordinates, converted to window
    // points for drags.
    Point knobCenter() const { return slider->drager->convert(Point{20, 20}, nullptr); }
};

// Flat: the button's centre x is 170 + 25 = 195, so x = 195 − 100 = 95. Upright: x = 195 − 25 =
// 170 and y = 500 − 10 − 200 = 290.
TEST_F(SliderViewTest, SitsOverItsSourceFlatOrUpright)
{
    struct Case {
        bool horizontal;
        Rect expected; // window points
    } cases[] = {
        // Flat: 200 × 50, centred on the button, (150 + 100) / 2 + 10 above its top.
        {true, {95, 500 - 125 - 10, 200, 50}},
        // Upright: 50 × 200 about the same centre, its lower end 10 points above the button.
        {false, {170, 290, 50, 200}},
    };
    // Each case uses a new slider so that the orientation is chosen at present time.
    for (auto& c : cases) {
        slider = std::make_shared<SliderView>();
        present(c.horizontal);
        Rect r = body();
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
        EXPECT_EQ(slider->isHoz, c.horizontal);
        // The body has opened fully, with the blur behind the track.
        EXPECT_EQ(slider->back->transform(), AffineTransform{});
        EXPECT_EQ(slider->back->alpha(), 1);
        EXPECT_EQ(slider->blur->superview(), slider->back.get());
        // The track starts 25 points in and is 150 long; 4 high at y 23, it is centred in the
        // 50-high body. Alpha 0 keeps this view hidden.
        EXPECT_EQ(slider->progress->frame(), (Rect{25, 23, 150, 4}));
        EXPECT_EQ(slider->progress->alpha(), 0);
        // With the initial fraction 0.2 the knob's x is 5 + 0.2 × 150 = 35.
        EXPECT_EQ(slider->drager->frame(), (Rect{5 + 0.2 * 150, 5, 40, 40}));
        slider->removeFromSuperview();
    }
}

// The expected origins imply a 390-wide window. At the left edge the centred x would be 25 − 100 =
// −75, which clamps to 10. At the right edge 370 − 100 = 270 is held to 390 − 10 − 200 = 180. Near
// the top, 60 − 125 − 10 = −75 clamps to 10.
TEST_F(SliderViewTest, FlatItStaysTenPointsInsideTheWindow)
{
    struct Case {
        const char* where;
        Rect source; // window points
        Point origin; // of the 200 x 50 body
    } cases[] = {
        {"at the left edge", {0, 500, 50, 40}, {10, 365}},
        {"at the right edge", {350, 500, 40, 40}, {180, 365}},
        {"near the top", {170, 60, 50, 40}, {95, 10}},
        {"in the middle", {170, 500, 50, 40}, {95, 365}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The source is moved before presenting because placement is computed from the source's
        // frame when present runs.
        source->setFrame(c.source);
        slider = std::make_shared<SliderView>();
        present(true);
        Rect r = body();
        EXPECT_NEAR(r.x(), c.origin.x, 1e-9);
        EXPECT_NEAR(r.y(), c.origin.y, 1e-9);
        EXPECT_NEAR(r.width(), 200, 1e-9);
        slider->removeFromSuperview();
    }
}

TEST_F(SliderViewTest, OpensFromItsTopRightCornerOnASpring)
{
    // This call passes an empty begin and end callback and an initial fraction of 0.
    slider->present(root(), source, true, false, [](double) {}, {}, 10, 150, 0, {});
    settle();
    // At the start the body is shrunk to 0.8 with its top-right corner in place.
    auto start = slider->back->layer().presentation();
    // The rect is the 200 × 50 body centred on its layer's anchor. Applying the in-flight
    // transform shows where the corners are drawn: a fixed maxX and minY means the scaling is
    // about the top-right corner.
    Rect shown = start.transform.apply(Rect{-100, -25, 200, 50});
    EXPECT_NEAR(shown.maxX(), 100, 0.5);
    EXPECT_NEAR(shown.minY(), -25, 0.5);
    EXPECT_NEAR(start.opacity, 0, 0.05);
    // After 0.26 seconds the spring has finished, leaving the identity transform and full opacity.
    settle(0.26);
    EXPECT_EQ(slider->back->layer().presentation().transform, AffineTransform{});
    EXPECT_EQ(slider->back->layer().presentation().opacity, 1);
}

TEST_F(SliderViewTest, SetPercentDrawsTheTrackAndItsFilledPart)
{
    // At 0.4 the filled part ends at 25 + 0.4 × 150 = 85. The round end adds half the 4-point
    // stroke, giving the 87 checked below; the whole track likewise runs from 23 to 177.
    present(true, 0.4);
    ASSERT_TRUE(slider->backPro->path() && slider->forPro->path());
    // Outlines of a 4-point stroke with round ends from x = 25.
    Rect whole = slider->backPro->path()->bounds();
    Rect filled = slider->forPro->path()->bounds();
    EXPECT_NEAR(whole.x(), 23, 0.01);
    EXPECT_NEAR(whole.maxX(), 25 + 150 + 2, 0.01);
    EXPECT_NEAR(whole.y(), 23, 0.01);
    EXPECT_NEAR(whole.height(), 4, 0.01);
    EXPECT_NEAR(filled.maxX(), 25 + 60 + 2, 0.01);
    EXPECT_EQ(slider->backPro->fillColor(), Color::white(1, 0.15));
    EXPECT_EQ(slider->forPro->fillColor(), Color::white(1));
    // setPercent redraws the filled path at once, with no settling needed.
    slider->setPercent(1);
    EXPECT_NEAR(slider->forPro->path()->bounds().maxX(), 25 + 150 + 2, 0.01);
    EXPECT_DOUBLE_EQ(slider->percent, 1);
}

// A horizontal move of +75 is 75 / 150 = 0.5 of the track, so 0.2 becomes 0.7. Upright, a move 75
// up does the same. Moves of 400 and of 100 down overshoot and clamp to 1 and 0.
TEST_F(SliderViewTest, DraggingTheKnobReportsFractionsInOrder)
{
    struct Case {
        bool horizontal;
        Point by; // window points
        double expected;
    } cases[] = {
        {true, {75, 0}, 0.7},    // half the track to the right
        {false, {0, -75}, 0.7},  // upright: up is forward
        {false, {60, 0}, 0.2},   // upright: sideways does nothing
        {true, {400, 0}, 1.0},   // clamped at the end
        {false, {0, 100}, 0.0},  // clamped at the start
    };
    for (auto& c : cases) {
        slider = std::make_shared<SliderView>();
        // The log is cleared per case because every case presents again and appends another set of
        // calls.
        calls.clear();
        present(c.horizontal, 0.2);
        Point from = knobCenter();
        drag(from, from + c.by);
        EXPECT_NEAR(slider->percent, c.expected, 1e-9) << c.by.x << "," << c.by.y;
        // At least one begin, one change and one end are expected. The change just before the end
        // must carry the same rounded fraction as the end.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), "begin");
        EXPECT_EQ(calls[calls.size() - 2], "change " + std::to_string(std::lround(c.expected * 100)));
        EXPECT_EQ(calls.back(), "end " + std::to_string(std::lround(c.expected * 100)));
        // The knob follows the fraction along the track.
        EXPECT_NEAR(slider->drager->frame().x(), 5 + 150 * c.expected, 1e-9);
        slider->removeFromSuperview();
    }
}

TEST_F(SliderViewTest, WithoutAChangeCallbackDragsDoNothing)
{
    // With no change callback, a full drag leaves the fraction unchanged and logs neither begin
    // nor end.
    present(true, 0.2, false);
    Point from = knobCenter();
    drag(from, from + Point{75, 0});
    EXPECT_DOUBLE_EQ(slider->percent, 0.2);
    EXPECT_TRUE(calls.empty());
}

// Either tap closes the slider. A tap on the source is swallowed (0 presses), while a tap on the
// other button still presses it (1).
TEST_F(SliderViewTest, AnOutsideTouchClosesItAndOnlyTheSourceIsSwallowed)
{
    struct Case {
        const char* what;
        bool onSource;
        int sourcePresses, otherPresses;
    } cases[] = {{"tap on the source", true, 0, 0}, {"tap on another button", false, 0, 1}};
    for (auto& c : cases) {
        presses = otherPresses = 0;
        slider = std::make_shared<SliderView>();
        present(false);
        // A touch on the body keeps it open.
        tap(body().center() + Point{0, 60});
        EXPECT_FALSE(slider->isClosing());
        EXPECT_EQ(slider->superview(), &root());

        tap(c.onSource ? source->frame().center() : other->frame().center());
        EXPECT_TRUE(slider->isClosing()) << c.what;
        EXPECT_EQ(presses, c.sourcePresses) << c.what;
        EXPECT_EQ(otherPresses, c.otherPresses) << c.what;
        // It shrinks away and leaves its container a quarter second later.
        settle(0.2);
        EXPECT_EQ(slider->superview(), &root());
        settle(0.06);
        EXPECT_EQ(slider->superview(), nullptr) << c.what;
        EXPECT_EQ(slider->back->alpha(), 0);
        // Gone: the source presses normally again.
        tap(source->frame().center());
        EXPECT_EQ(presses, c.sourcePresses + 1);
    }
}

TEST_F(SliderViewTest, HoverProbesWithoutATouchDoNotCloseIt)
{
    present(true);
    // The wheel asks what lies under the pointer without a touch.
    EXPECT_EQ(host->window().hitTest({20, 20}, nullptr).get(), &root());
    EXPECT_FALSE(slider->isClosing());
    Event touch;
    EXPECT_EQ(host->window().hitTest({20, 20}, &touch).get(), &root());
    EXPECT_TRUE(slider->isClosing());
}

// The SliderDrag is the only owner of itself, so the end of the inner block destroys it. The test
// still holds both layers, so they remain alive but must no longer be sublayers of `parent`.
TEST(SliderDragTest, ReleasingItTakesItsTrackLayersOutOfTheTree)
{
    auto parent = std::make_shared<Layer>();
    auto back = std::make_shared<ShapeLayer>();
    auto fore = std::make_shared<ShapeLayer>();
    parent->addSublayer(back);
    parent->addSublayer(fore);
    {
        auto drag = std::make_shared<SliderDrag>();
        drag->backPro = back;
        drag->forPro = fore;
        drag->percent = 0.5;
        EXPECT_EQ(parent->sublayers().size(), 2u);
    }
    EXPECT_TRUE(parent->sublayers().empty());
    EXPECT_EQ(back->superlayer(), nullptr);
}

} // namespace
} // namespace qm
