/*
 * Tests SliderStyleView: the static reportedValue snapping, the track and thumb rectangles, drags
 * on the headless fixture, and the thumb's layers. The fixture slider is 211 points wide, which
 * leaves 200 points of travel for its 11-point thumb, so the thumb's x is value × 200. StyleLog
 * keeps every delegate call together with the value passed and merges nothing. That lets the tests
 * check both the first and the last value of a drag.
 */
#include "platform/layers/GradientLayer.h"
#include "tests/ui/sliders/SliderFixture.h"
#include "ui/sliders/SliderStyleView.h"

#include <cmath>

namespace qm {
namespace {

class StyleLog : public SliderStyleViewDelegate {
public:
    std::vector<std::pair<std::string, double>> events;
    void sliderStyleBegan(SliderStyleView&, double v) override { events.push_back({"began", v}); }
    void sliderStyleChanged(SliderStyleView&, double v) override { events.push_back({"changed", v}); }
    void sliderStyleEnded(SliderStyleView&, double v) override { events.push_back({"ended", v}); }
};

TEST(SliderStyleViewValues, SnapToHalfOneOrZeroWithinTheTolerance)
{
    struct Case {
        double in, reported;
    } cases[] = {
        {0.47, 0.5}, {0.02, 0.0}, {0.3, 0.3}, {0.55, 0.5}, {0.45, 0.5},
        {0.96, 1.0}, {1.0, 1.0},  {0.0, 0.0}, {0.06, 0.06}, {0.94, 0.94},
    };
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(SliderStyleView::reportedValue(c.in), c.reported) << c.in;
}

TEST(SliderStyleViewValues, TrackAndThumbRectangles)
{
    SliderStyleView slider({0, 0, 200, 30});
    // The track is 5 points high at y 3 and spans the full width.
    EXPECT_EQ(slider.trackRect({0, 0, 200, 30}), (Rect{0, 3, 200, 5}));
    slider.setValue(0.5);
    // The thumb's x is value × (200 - 11), so 0.5 × 189 = 94.5.
    EXPECT_EQ(slider.thumbRect({0, 0, 200, 30}), (Rect{94.5, 0, 11, 11}));
    slider.setFirstColor(Color::rgb(0, 0, 1));
    slider.setSecondColor(Color::rgb(1, 1, 0));
    EXPECT_EQ(slider.gradientColors, (std::vector<Color>{Color::rgb(0, 0, 1), Color::rgb(1, 1, 0)}));
}

class SliderStyleViewTest : public test::SliderFixture {
protected:
    std::shared_ptr<SliderStyleView> slider = std::make_shared<SliderStyleView>(Rect{50, 300, 211, 30});
    std::shared_ptr<StyleLog> log = std::make_shared<StyleLog>();
    void SetUp() override
    {
        SliderFixture::SetUp();
        slider->delegate = log;
        root().addSubview(slider);
        settle();
    }
    // 200 points of travel for the 11-point thumb.
    Point thumbCenter() const { return slider->convert(slider->thumbRect(slider->bounds()).center(), nullptr); }
};

TEST_F(SliderStyleViewTest, ReleasingNearAStopReportsAndKeepsTheStop)
{
    struct Case {
        double releaseAt, reported;
    } cases[] = {{0.47, 0.5}, {0.02, 0.0}, {0.3, 0.3}, {0.98, 1.0}};
    for (auto& c : cases) {
        slider->setValue(0.2);
        settle();
        log->events.clear();
        Point from = thumbCenter();
        // Moves the thumb from 0.2 by the fraction still to go, times the 200-point travel.
        drag(from, from + Point{(c.releaseAt - 0.2) * 200, 0});
        ASSERT_GE(log->events.size(), 3u);
        // The began call carries the value from before the move.
        EXPECT_EQ(log->events.front(), (std::pair<std::string, double>{"began", 0.2}));
        EXPECT_EQ(log->events[1].first, "changed");
        EXPECT_EQ(log->events.back().first, "ended");
        EXPECT_NEAR(log->events.back().second, c.reported, 1e-9) << c.releaseAt;
        EXPECT_NEAR(slider->value(), c.reported, 1e-9);
        // The thumb stays at the reported stop: a release at 0.47 reports 0.5 and leaves the thumb
        // at x 100.
        EXPECT_NEAR(slider->thumbView()->frame().x(), c.reported * 200, 1e-6);
    }
}

TEST_F(SliderStyleViewTest, TouchesAwayFromTheThumbDoNothing)
{
    slider->setValue(0.2);
    settle();
    // With the thumb at 0.2 it spans x 40 to 51, so x 180 is well away from it.
    Point far = slider->convert(Point{180, 5}, nullptr);
    drag(far, far + Point{-60, 0});
    EXPECT_DOUBLE_EQ(slider->value(), 0.2);
    EXPECT_TRUE(log->events.empty());
}

TEST_F(SliderStyleViewTest, ThumbCarriesTheGradientAndCentreDisc)
{
    auto& thumb = slider->thumbView();
    EXPECT_EQ(thumb->superview(), slider.get());
    EXPECT_EQ(thumb->bounds().size, (Size{11, 11}));
    // The corner radius is half of the 11-point side.
    EXPECT_EQ(thumb->layer().cornerRadius(), 5.5);
    ASSERT_EQ(thumb->layer().sublayers().size(), 2u);
    auto* gradient = dynamic_cast<GradientLayer*>(thumb->layer().sublayers()[0].get());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->colors(), slider->gradientColors);
    EXPECT_EQ(gradient->startPoint(), (Point{0, 0.25}));
    slider->setEndPoint({1, 1});
    // The layer is read again after setEndPoint instead of reusing the earlier pointer.
    gradient = dynamic_cast<GradientLayer*>(thumb->layer().sublayers()[0].get());
    EXPECT_EQ(gradient->endPoint(), (Point{1, 1}));
}

} // namespace
} // namespace qm
