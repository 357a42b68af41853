/*
 * Tests two controls. The first is SwitchGradient: where its dot rests, the opacity of its
 * gradient, the delegate calls made on each change, and how colours reach its layers. The second
 * is the pop-over opened by showSliderPopover, a DiscoverSlider: its width and placement against
 * the screen and the row it points at, its opening animation, its palette colours, and its
 * dismissal. Placement expectations are traced case by case in the tables of window-point rects.
 */
#include "platform/graphics/Palette.h"
#include "platform/layers/GradientLayer.h"
#include "platform/views/BlurView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/ui/sliders/SliderFixture.h"
#include "ui/sliders/DiscoverSlider.h"
#include "ui/sliders/SliderGradient.h"
#include "ui/sliders/SwitchGradient.h"

namespace qm {
namespace {

// Records the switch's value at every switchChanged. `of` must point at the switch before any
// change occurs, because the value is read from it.
class CountingSwitchDelegate : public SwitchGradientDelegate {
public:
    std::shared_ptr<SwitchGradient> of;
    std::vector<bool> heard;
    void switchChanged() override { heard.push_back(of->value()); }
};

using SwitchTest = test::SliderFixture;

// The dot's side is the height minus 4. Off it rests at x = 2, on at width − side − 2: 51 − 27 − 2
// = 22 and 80 − 36 − 2 = 42. For 31 × 31 both ends coincide at 2.
TEST_F(SwitchTest, DotRestsTwoPointsFromEitherEnd)
{
    struct Case {
        Size size;
        double off, on;
    } cases[] = {{{51, 31}, 2, 22}, {{80, 40}, 2, 42}, {{31, 31}, 2, 2}};
    for (auto& c : cases) {
        auto sw = std::make_shared<SwitchGradient>(Rect{{100, 100}, c.size});
        root().addSubview(sw);
        // A newly drawn switch is on, so its dot starts at the on end.
        settle();
        const double side = c.size.height - 4;
        EXPECT_EQ(sw->dot->frame(), (Rect{c.on, 2, side, side})) << "on at first drawing";
        sw->setValue(false);
        settle(SwitchGradient::kAnimationDuration + 0.01);
        EXPECT_EQ(sw->dot->frame(), (Rect{c.off, 2, side, side}));
        // The gradient is hidden (opacity 0) while off and shown (opacity 1) while on.
        EXPECT_EQ(sw->gradient->opacity(), 0);
        sw->setValue(true);
        settle(SwitchGradient::kAnimationDuration + 0.01);
        EXPECT_EQ(sw->dot->frame(), (Rect{c.on, 2, side, side}));
        EXPECT_EQ(sw->gradient->opacity(), 1);
        EXPECT_EQ(sw->gradient->frame(), (Rect{{0, 0}, c.size}));
        // Corner radii of half the height make both the track and the dot round-ended.
        EXPECT_EQ(sw->layer().cornerRadius(), c.size.height / 2);
        EXPECT_EQ(sw->dot->layer().cornerRadius(), side / 2);
        sw->removeFromSuperview();
    }
}

TEST_F(SwitchTest, TapsFlipItAndEveryChangeReachesTheDelegate)
{
    auto sw = std::make_shared<SwitchGradient>(Rect{100, 100, 51, 31});
    auto delegate = std::make_shared<CountingSwitchDelegate>();
    delegate->of = sw;
    sw->delegate = delegate;
    root().addSubview(sw);
    settle();

    // (125, 115) lies inside the switch at (100, 100, 51, 31); the tap flips it off.
    tap({125, 115});
    EXPECT_FALSE(sw->value());
    // The dot glides: halfway through it is between the ends.
    settle(0.05);
    EXPECT_GT(sw->dot->frame().x(), 2);
    EXPECT_LT(sw->dot->frame().x(), 22);
    settle(0.25);
    EXPECT_EQ(sw->dot->frame().x(), 2);

    tap({125, 115});
    EXPECT_TRUE(sw->value());
    // Setting the value it already has is still heard.
    sw->setValue(true);
    sw->setValue(false);
    sw->setValue(false);
    EXPECT_EQ(delegate->heard, (std::vector<bool>{false, true, true, false, false}));
    // The last value set was false, so the dot ends at the left.
    settle(0.3);
    EXPECT_EQ(sw->dot->frame().x(), 2);

    // An off switch drawn for the first time starts with the dot at the left.
    auto late = std::make_shared<SwitchGradient>(Rect{100, 200, 51, 31});
    // The value is set before the switch is first drawn, so the first drawing places the dot at
    // the left with the gradient hidden.
    late->setValue(false);
    root().addSubview(late);
    settle();
    EXPECT_EQ(late->dot->frame().x(), 2);
    EXPECT_EQ(late->gradient->opacity(), 0);
}

TEST_F(SwitchTest, ColourChangesReachTheGradientAndDot)
{
    auto sw = std::make_shared<SwitchGradient>(Rect{100, 100, 51, 31});
    root().addSubview(sw);
    settle();
    // The colour setters take effect at once, with no settle. The gradient runs left to right from
    // (0, 0.5).
    sw->setColor_1(Color::rgb(1, 0, 0));
    sw->setColor_2(Color::rgb(0, 0, 1));
    sw->setDotColor(Color::black());
    EXPECT_EQ(sw->gradient->colors(), (std::vector<Color>{Color::rgb(1, 0, 0), Color::rgb(0, 0, 1)}));
    EXPECT_EQ(sw->gradient->startPoint(), (Point{0, 0.5}));
    EXPECT_EQ(sw->dot->backgroundColor(), Color::black());
    EXPECT_EQ(sw->dot->layer().shadowOpacity(), 0.5);
    EXPECT_EQ(sw->dot->layer().shadowOffset(), (Size{0, 3}));
}

class PopoverTest : public test::SliderFixture {
protected:
    int rowPresses = 0, belowPresses = 0;
    int dismissals = 0;

    // The pop-over is found as the host's last subview, so this relies on showSliderPopover
    // appending it there. `dismissals` counts calls of the dismiss callback.
    std::shared_ptr<DiscoverSlider> open(const std::shared_ptr<View>& row, View& host)
    {
        auto slider = showSliderPopover(row, "How many steps to spend generating (diffusing) your image.",
                                        [this] { ++dismissals; }, host);
        settle();
        return std::static_pointer_cast<DiscoverSlider>(host.subviews().back());
    }
    Rect inWindow(const View& v) const { return v.convert(v.bounds(), nullptr); }
};

// The width is 330, or the screen minus 40 when that is smaller: 320 → 280, 414 → 330. The box is
// centred on the row's centre and kept 20 points from each edge. Row centre 207 gives x = 42.
// Centre 30 gives −135, held to 20. Centre 384 gives 219, held to 414 − 20 − 330 = 64.
TEST_F(PopoverTest, WidthFollowsTheScreenAndTheBoxCentresOnTheRow)
{
    struct Case {
        double screenWidth;
        double rowX, rowWidth;
        double width, x; // of the pop-over in window points
    } cases[] = {
        {320, 40, 240, 280, 20},   // narrow screen: 40 points less than the screen
        {414, 42, 330, 330, 42},   // wide screen: 330, centred on the row
        {414, 0, 60, 330, 20},     // a row at the left edge: held 20 points in
        {414, 354, 60, 330, 64},   // a row at the right edge: held 20 points in
    };
    for (auto& c : cases) {
        // The window is resized and settled before the row is added, so placement sees the new
        // width.
        host->window().setSize({c.screenWidth, 844});
        settle();
        dismissals = 0;
        auto row = addButton({c.rowX, 400, c.rowWidth, 50}, rowPresses);
        auto popover = open(row, root());
        settle(DiscoverSlider::kAnimationDuration + 0.01);
        ASSERT_TRUE(popover->isPlaced());
        Rect r = inWindow(*popover);
        EXPECT_NEAR(r.width(), c.width, 1e-9) << c.screenWidth;
        EXPECT_NEAR(r.x(), c.x, 1e-9) << c.screenWidth << " row at " << c.rowX;
        // Its bottom reaches 20 points into the row, where the arrow points.
        EXPECT_NEAR(r.maxY(), 420, 1e-9);
        Rect arrow = inWindow(*popover->arrow);
        EXPECT_NEAR(arrow.midX(), c.rowX + c.rowWidth / 2, 1e-9);
        EXPECT_EQ(arrow.size, (Size{37, 10}));
        EXPECT_NEAR(arrow.maxY(), 420, 1e-9);
        // Box above the arrow, label and slider inside it.
        Rect box = popover->box->frame();
        // The box spans the full width; the arrow takes the bottom 10 points of the height.
        EXPECT_EQ(box, (Rect{0, 0, c.width, r.height() - 10}));
        Rect label = popover->label->frame();
        EXPECT_EQ(label.origin, (Point{12, 12}));
        EXPECT_NEAR(label.width(), c.width - 24, 1e-9);
        EXPECT_GT(label.height(), 10);
        // The slider is 17 points in from each side and 46 high, directly under the label. Its
        // bottom meets the box's bottom, so the height is label bottom + 46 + 10.
        EXPECT_EQ(popover->slider->frame(), (Rect{17, label.maxY(), c.width - 34, 46}));
        EXPECT_NEAR(popover->slider->frame().maxY(), box.maxY(), 1e-9);
        popover->removeFromSuperview();
        row->removeFromSuperview();
    }
}

TEST_F(PopoverTest, OpensFromItsBottomLeftCornerWithThePaletteStyle)
{
    auto row = addButton({40, 400, 240, 50}, rowPresses);
    auto popover = open(row, root());
    auto start = popover->layer().presentation();
    Size s = popover->bounds().size;
    // Applying the starting transform to the centred bounds shows a fixed minX and maxY, so the
    // pop-over scales about its bottom-left corner.
    Rect shown = start.transform.apply(Rect{-s.width / 2, -s.height / 2, s.width, s.height});
    EXPECT_NEAR(shown.minX(), -s.width / 2, 0.5);
    EXPECT_NEAR(shown.maxY(), s.height / 2, 0.5);
    EXPECT_NEAR(start.opacity, 0, 0.05);
    settle(0.26);
    EXPECT_EQ(popover->layer().presentation().transform, AffineTransform{});

    EXPECT_EQ(popover->box->backgroundColor(), paletteColor("Block 2"));
    EXPECT_EQ(popover->box->layer().cornerRadius(), 12);
    EXPECT_EQ(popover->label->textColor(), paletteColor("Gray50"));
    EXPECT_EQ(popover->label->numberOfLines(), 0);
    EXPECT_EQ(popover->slider->thumb1st(), paletteColor("Gradient_1"));
    EXPECT_EQ(popover->slider->trackActive2st(), paletteColor("Gradient_2"));
    EXPECT_EQ(popover->slider->trackBackColor(), paletteColor("Gray5"));
    EXPECT_EQ(popover->slider->thumbCenterColor(), paletteColor("Block"));
    // The blur view `visual` is not shown at all.
    EXPECT_EQ(popover->visual->superview(), nullptr);
}

TEST_F(PopoverTest, OutsideTouchesCloseItOnceAndOnlyTheRowIsSwallowed)
{
    struct Case {
        const char* what;
        Point at;
        int rowPresses, belowPresses;
    } cases[] = {
        {"tap on the row", {100, 425}, 0, 0},
        {"tap on a button beneath", {60, 720}, 0, 1},
    };
    for (auto& c : cases) {
        rowPresses = belowPresses = 0;
        dismissals = 0;
        auto row = addButton({40, 400, 240, 50}, rowPresses);
        auto below = addButton({20, 700, 100, 40}, belowPresses);
        auto popover = open(row, root());
        settle(0.3);
        // Dragging its slider keeps it open.
        Point thumb = popover->slider->convert(popover->slider->thumb->frame().center(), nullptr);
        // Dragging the slider's thumb 100 points right raises its value and does not count as an
        // outside touch.
        drag(thumb, thumb + Point{100, 0});
        EXPECT_GT(popover->slider->value(), 0.1);
        EXPECT_EQ(dismissals, 0);

        tap(c.at);
        EXPECT_EQ(dismissals, 1) << c.what;
        EXPECT_EQ(rowPresses, c.rowPresses) << c.what;
        EXPECT_EQ(belowPresses, c.belowPresses) << c.what;
        // A second touch while it shrinks does not dismiss again, and only the row's is
        // swallowed, as by the drop-downs and the pop-up slider.
        tap(c.at);
        EXPECT_EQ(dismissals, 1);
        EXPECT_EQ(rowPresses, 0) << c.what;
        EXPECT_EQ(belowPresses, 2 * c.belowPresses) << c.what;
        settle(DiscoverSlider::kAnimationDuration + 0.01);
        EXPECT_EQ(popover->superview(), nullptr) << c.what;
        row->removeFromSuperview();
        below->removeFromSuperview();
    }
}

// A plain view not inside the window gives the pop-over no screen to be placed on. It keeps zero
// size but still takes its text, and a touch anywhere dismisses it once.
TEST_F(PopoverTest, WithoutAnOwningScreenItIsNotPlacedButStillCloses)
{
    auto loose = std::make_shared<View>(Rect{0, 0, 390, 844});
    auto row = std::make_shared<View>(Rect{40, 400, 240, 50});
    loose->addSubview(row);
    auto popover = open(row, *loose);
    EXPECT_FALSE(popover->isPlaced());
    EXPECT_EQ(popover->bounds().size, (Size{0, 0}));
    EXPECT_EQ(popover->label->text(), "How many steps to spend generating (diffusing) your image.");
    Event touch;
    EXPECT_EQ(loose->hitTest({10, 10}, &touch), loose);
    EXPECT_EQ(dismissals, 1);
}

} // namespace
} // namespace qm
