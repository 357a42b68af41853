/*
 * Tests SliderGradient on the headless fixture: the snapFraction helper, the view tree built by
 * the first drawing, the style setters, dragging with snapping, hit-testing around the thumb,
 * clamping, the label number and nesting in a scroll view. The fixture slider sits at (40, 200)
 * and is 300 by 46, so its 22-point thumb travels 278 points and the thumb's x equals value × 278.
 * An EventLog delegate records the drag callbacks. Most tests drive the slider with pointer drags
 * and settle the clock before reading any frame.
 */
#include "platform/layers/GradientLayer.h"
#include "platform/views/Label.h"
#include "platform/views/LayoutValue.h"
#include "platform/views/ScrollView.h"
#include "tests/ui/sliders/SliderFixture.h"
#include "ui/sliders/SliderGradient.h"

#include <cmath>

namespace qm {
namespace {

// Writes the drag events it hears, with the value at that moment.
class EventLog : public SliderGradientDelegate {
public:
    std::vector<std::string> events;
    std::vector<double> values;
    void sliderBegan(SliderGradient& s) override { record("began", s); }
    void sliderChanged(SliderGradient& s) override { record("changed", s); }
    void sliderEnded(SliderGradient& s) override { record("ended", s); }

private:
    void record(const char* name, SliderGradient& s)
    {
        // A name is appended only when it differs from the last one, so a drag reads began,
        // changed, ended however many changed calls arrive. The values list still keeps one entry
        // for every call.
        if (events.empty() || events.back() != name)
            events.push_back(name);
        values.push_back(s.value());
    }
};

class SliderGradientTest : public test::SliderFixture {
protected:
    // A 300-point slider: 278 points of free travel for its 22-point thumb.
    static constexpr double kWidth = 300, kFree = 278, kX = 40, kY = 200;
    std::shared_ptr<SliderGradient> slider = std::make_shared<SliderGradient>(Rect{kX, kY, kWidth, 46});
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();

    void SetUp() override
    {
        SliderFixture::SetUp();
        slider->delegate = log;
        root().addSubview(slider);
    }
    // The thumb's centre in window points.
    Point thumbCenter() const { return slider->convert(slider->thumb->frame().center(), nullptr); }
};

// With n stops, the fraction moves to the nearest k / (n - 1). For 5 stops, 0.60 × 4 = 2.4 gives
// 0.5, 0.65 × 4 = 2.6 gives 0.75, and 0.125 × 4 = 0.5 rounds up to 0.25. A count of 1 or less
// returns the fraction unchanged.
TEST(SnapFraction, RoundsToTheNearestStopWithHalvesAwayFromZero)
{
    struct Case {
        int count;
        double f, expected;
    } cases[] = {
        {5, 0.60, 0.5},  {5, 0.65, 0.75}, {5, 0.125, 0.25}, {5, 0.0, 0.0}, {5, 1.0, 1.0},
        {2, 0.49, 0.0},  {2, 0.5, 1.0},   {21, 0.33, 7.0 / 20},
        {-1, 0.37, 0.37}, {0, 0.37, 0.37}, {1, 0.37, 0.37}, // continuous, and a count with no gaps
    };
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(snapFraction(c.f, c.count), c.expected) << c.count << " stops at " << c.f;
}

TEST_F(SliderGradientTest, FirstDrawingBuildsTheTreeAtTheBaseValue)
{
    struct Case {
        double base, value;
    } cases[] = {{3, 0.3}, {10, 1.0}, {0, 0.0}, {15, 1.0}, {-5, 0.0}};
    for (auto& c : cases) {
        auto s = std::make_shared<SliderGradient>(Rect{kX, 400, kWidth, 46});
        // The base is given in tenths of the range, so 3 gives 0.3, while 15 and -5 clamp to 1 and
        // 0.
        s->baseValuex10 = c.base;
        s->valueSnapCount = 11; // snapping, yet the first position does not glide
        EXPECT_FALSE(s->didLoad());
        root().addSubview(s);
        settle();
        ASSERT_TRUE(s->didLoad());
        EXPECT_DOUBLE_EQ(s->value(), c.value) << "base " << c.base;
        // The thumb's x is value × 278, so for example 0.3 gives 83.4.
        EXPECT_NEAR(s->thumb->frame().x(), c.value * kFree, 1e-9);
        // The filled part ends at the thumb's leading edge; the fill spans the whole track.
        EXPECT_NEAR(s->trackActive->frame().width(), c.value * kFree, 1e-9);
        EXPECT_EQ(s->trackActiveGradient->frame(), (Rect{0, 0, kWidth, 4}));
        s->removeFromSuperview();
    }
    // The member slider keeps its default base, which places the thumb at 0.1.
    settle();
    // Each part is centred in its box. The track's y is (46 - 4) / 2 = 21, the thumb's y is (46 -
    // 22) / 2 = 12 and the dot's offset is (22 - 6) / 2 = 8. Each corner radius is half of that
    // part's height.
    EXPECT_EQ(slider->track->frame(), (Rect{0, 21, kWidth, 4}));
    EXPECT_NEAR(slider->thumb->frame().x(), 0.1 * kFree, 1e-9);
    EXPECT_EQ(slider->thumb->frame().size, (Size{22, 22}));
    EXPECT_EQ(slider->thumb->frame().y(), 12);
    EXPECT_EQ(slider->thumbCenterDot->frame(), (Rect{8, 8, 6, 6}));
    EXPECT_EQ(slider->thumbGradient->frame(), (Rect{0, 0, 22, 22}));
    EXPECT_EQ(slider->trackActive->superview(), slider->track.get());
    EXPECT_EQ(slider->thumbCenterDot->superview(), slider->thumb.get());
    EXPECT_EQ(slider->thumb->layer().cornerRadius(), 11);
    EXPECT_EQ(slider->track->layer().cornerRadius(), 2);
    EXPECT_TRUE(slider->trackActive->clipsToBounds());
}

TEST_F(SliderGradientTest, StyleChangesReachTheTree)
{
    settle();
    slider->setTrackHeight(8);
    slider->setThumbSize(30);
    slider->setThumbCenterSize(10);
    slider->setThumb1st(Color::rgb(1, 0, 0));
    slider->setTrackActive2st(Color::rgb(0, 0, 1));
    slider->setThumbCenterColor(Color::white(1));
    settle();
    // An 8-point track moves to y (46 - 8) / 2 = 19. A 30-point thumb puts the 10-point dot at (30
    // - 10) / 2 = 10 and gets a corner radius of 15.
    EXPECT_EQ(slider->track->frame(), (Rect{0, 19, kWidth, 8}));
    EXPECT_EQ(slider->thumb->frame().size, (Size{30, 30}));
    EXPECT_EQ(slider->thumbCenterDot->frame(), (Rect{10, 10, 10, 10}));
    EXPECT_EQ(slider->thumbGradient->colors().front(), Color::rgb(1, 0, 0));
    EXPECT_EQ(slider->trackActiveGradient->colors().back(), Color::rgb(0, 0, 1));
    EXPECT_EQ(slider->trackActiveGradient->startPoint(), (Point{0, 0.5}));
    EXPECT_EQ(slider->trackActiveGradient->endPoint(), (Point{1, 0.5}));
    EXPECT_EQ(slider->thumbCenterDot->backgroundColor(), Color::white(1));
    EXPECT_EQ(slider->thumb->layer().cornerRadius(), 15);
}

TEST_F(SliderGradientTest, DraggingTheThumbSetsTheValueAndSnapsOnASpring)
{
    // Drags past the ends clamp, so 1.5 gives 1 and -0.5 gives 0. With 31 stops, 0.51 × 30 = 15.3
    // snaps to 15 / 30.
    struct Case {
        int snapCount;
        double dragBy; // fraction of the free width
        double expected;
    } cases[] = {
        {5, 0.60, 0.5}, {5, 0.65, 0.75}, {-1, 0.60, 0.6}, {0, 0.35, 0.35},
        {5, 1.50, 1.0}, {-1, -0.50, 0.0}, {31, 0.51, 15.0 / 30},
    };
    settle();
    for (auto& c : cases) {
        slider->valueSnapCount = c.snapCount;
        // Resets to 0 with no glide and lets a second pass, so each case starts from rest.
        View::performWithoutAnimation([&] { slider->setValue(0); });
        settle(1);
        log->events.clear();
        Point from = thumbCenter();
        // Passing false for lift keeps the finger down, so the glide can be checked before
        // release.
        drag(from, from + Point{c.dragBy * kFree, 0}, 8, false);
        EXPECT_NEAR(slider->value(), c.expected, 1e-9) << c.snapCount << " stops, drag " << c.dragBy;
        const double target = c.expected * kFree;
        if (c.snapCount > 0) {
            // The thumb glides to the stop and arrives after the spring's duration.
            EXPECT_NE(slider->thumb->frame().x(), target);
            settle(SliderGradient::kSnapDuration + 0.01);
        }
        EXPECT_NEAR(slider->thumb->frame().x(), target, 1e-6);
        host->pointerUp(from + Point{c.dragBy * kFree, 0});
        settle(0.3);
        // The log drops repeated names, so this holds however many move events fired.
        EXPECT_EQ(log->events, (std::vector<std::string>{"began", "changed", "ended"}));
    }
}

TEST_F(SliderGradientTest, OnlyTouchesOnOrNearTheThumbDragIt)
{
    settle();
    // 9 points beside the thumb still grabs it; the track far away does not.
    Point nearThumb = thumbCenter() + Point{11 + 9, 0};
    // The thumb's half width of 11 plus 9 puts this point 9 points past the thumb's edge, and it
    // still hits the thumb.
    EXPECT_EQ(host->window().hitTest(nearThumb, nullptr), slider->thumb);
    // The point (200, 23) in slider coordinates lies on the 4-point track, which spans y 21 to 25.
    Point onTrack = slider->convert(Point{200, 23}, nullptr);
    EXPECT_EQ(host->window().hitTest(onTrack, nullptr), slider->track);
    // Outside the slider the touch goes to what lies beneath.
    EXPECT_EQ(host->window().hitTest(slider->convert(Point{200, -40}, nullptr), nullptr).get(), &root());

    drag(onTrack, onTrack + Point{80, 0});
    // Dragging on the track leaves the default value of 0.1 and calls no delegate method.
    EXPECT_DOUBLE_EQ(slider->value(), 0.1);
    EXPECT_TRUE(log->events.empty());

    drag(nearThumb, nearThumb + Point{0.5 * kFree, 0});
    // Starting from 0.1, a drag of half the free width lands at 0.6.
    EXPECT_NEAR(slider->value(), 0.6, 1e-9);
}

TEST_F(SliderGradientTest, ValuesAreClampedAndKeptAcrossAResize)
{
    settle();
    // NaN is stored as 0, the same as values below the range.
    struct Case {
        double in, stored;
    } cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {NAN, 0.0}, {0.25, 0.25}};
    for (auto& c : cases) {
        slider->setValue(c.in);
        settle();
        EXPECT_DOUBLE_EQ(slider->value(), c.stored);
        EXPECT_NEAR(slider->thumb->frame().x(), c.stored * kFree, 1e-9);
    }
    slider->setFrame({kX, kY, 122, 46});
    settle();
    // At a width of 122 the free travel is 122 - 22 = 100, so a value of 0.25 keeps the thumb at x
    // 25.
    EXPECT_NEAR(slider->thumb->frame().x(), 0.25 * 100, 1e-9);
}

TEST_F(SliderGradientTest, LabelNumberCountsStopsFromTheMinimum)
{
    // The shown number is labelMin plus the stop index times labelUnit. With 5 stops, 0.75 is stop
    // 3, so 256 + 3 × 64 = 448. With 31 stops, 1.0 gives 20 + 30 = 50.
    struct Case {
        int count;
        double min, unit, value;
        long shown;
    } cases[] = {
        {31, 20, 1, 0.0, 20}, {31, 20, 1, 1.0, 50}, {21, 0, 1, 0.35, 7},
        {31, 20, 1, 0.5, 35}, {23, 0, 1, 15.0 / 22, 15}, {5, 256, 64, 0.75, 448},
    };
    for (auto& c : cases) {
        slider->valueSnapCount = c.count;
        slider->labelMin = c.min;
        slider->labelUnit = c.unit;
        slider->setValue(c.value);
        EXPECT_EQ(slider->labelNumber(), c.shown) << c.count << " stops at " << c.value;
    }
}

TEST_F(SliderGradientTest, AHorizontalDragInAVerticalScrollViewMovesTheSliderNotThePage)
{
    auto page = std::make_shared<ScrollView>(Rect{0, 0, 390, 844});
    page->setContentSize({390, 3000});
    root().addSubview(page);
    auto inPage = std::make_shared<SliderGradient>(Rect{kX, 300, kWidth, 46});
    inPage->baseValuex10 = 0;
    page->addSubview(inPage);
    settle();
    Point from = inPage->convert(inPage->thumb->frame().center(), nullptr);
    // The drag drifts 6 points downward, yet the slider takes it and the page does not move.
    drag(from, from + Point{0.5 * kFree, 6});
    EXPECT_NEAR(inPage->value(), 0.5, 1e-9);
    EXPECT_EQ(page->contentOffset(), (Point{0, 0}));

    // A vertical drag away from the thumb scrolls the page.
    drag({200, 600}, {200, 400});
    // The point (200, 600) is below the slider, which spans y 300 to 346, so this upward drag of
    // 200 points scrolls the page.
    EXPECT_GT(page->contentOffset().y, 100);
}

} // namespace
} // namespace qm
