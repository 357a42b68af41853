/*
 * Tests CustomView, which keeps its background, border and optional gradient on a separate back
 * layer, `bglayer`, beneath its content, and builds a rounded shadow path at layout. It also tests
 * CustomButton, which shows a highlight colour while pressed and restores its saved background on
 * release. Results are read from layer properties and from pixels of rendered shots over the black
 * window.
 */
#include "platform/graphics/BezierPath.h"
#include "tests/ui/styled/StyledFixture.h"
#include "ui/styled/CustomButton.h"
#include "ui/styled/CustomView.h"

namespace qm {
namespace {

class CustomViewTest : public test::StyledTest {};

const Color kRed = Color::rgb(1, 0, 0), kGreen = Color::rgb(0, 1, 0), kBlue = Color::rgb(0, 0, 1);

// The shadow path's corner is the larger of the shadow corner and the shadow radius (4, 10 → 10;
// 16, 10 → 16). The offset drops the shadow by the radius.
TEST_F(CustomViewTest, ShadowPathUsesTheLargerCornerAndFallsByTheRadius)
{
    struct Case {
        double corner, radius, pathCorner;
    };
    for (Case c : {Case{4, 10, 10}, Case{16, 10, 16}, Case{10, 10, 10}}) {
        auto view = std::make_shared<CustomView>(Rect{20, 20, 100, 60});
        view->setShadowColor(Color::black());
        view->setShadowCorner(c.corner);
        view->setShadowRadius(c.radius);
        window().addSubview(view);
        frame();
        const Layer& l = view->layer();
        ASSERT_TRUE(l.shadowPath());
        EXPECT_EQ(*l.shadowPath(), BezierPath::roundedRect({0, 0, 100, 60}, c.pathCorner)) << c.corner;
        EXPECT_EQ(l.shadowOffset(), (Size{0, c.radius}));
        EXPECT_EQ(l.shadowRadius(), c.radius);
        EXPECT_EQ(l.shadowOpacity(), 1);
        view->removeFromSuperview();
    }
    // No shadow colour: no shadow.
    auto plain = std::make_shared<CustomView>(Rect{0, 0, 50, 50});
    window().addSubview(plain);
    frame();
    EXPECT_EQ(plain->layer().shadowOpacity(), 0);
    EXPECT_FALSE(plain->layer().shadowPath());
}

TEST_F(CustomViewTest, BackgroundBorderAndGradientLiveOnTheBackLayer)
{
    auto view = std::make_shared<CustomView>(Rect{20, 20, 100, 60});
    view->setBackgroundColor(kBlue);
    view->setCornerRadius(12);
    view->setBorderWidth(2);
    view->setBorderColor(kGreen);
    auto label = std::make_shared<View>(Rect{40, 20, 20, 20});
    label->setBackgroundColor(kRed);
    view->addSubview(label);
    window().addSubview(view);
    // The background colour is moved off the view onto its back layer, so the view itself reports
    // clear.
    EXPECT_EQ(view->backgroundColor(), Color::clear());
    EXPECT_EQ(view->bglayer().backgroundColor(), kBlue);
    frame();
    // The back layer is the first sublayer, so the child drawn later appears above it. It masks to
    // its bounds, which clips the fill to the 12-point corners.
    EXPECT_EQ(view->layer().sublayers().front().get(), &view->bglayer()) << "beneath the content";
    EXPECT_EQ(view->bglayer().frame(), (Rect{0, 0, 100, 60}));
    EXPECT_TRUE(view->bglayer().masksToBounds());
    EXPECT_EQ(view->bglayer().cornerRadius(), 12);
    EXPECT_EQ(view->layer().cornerRadius(), 12);
    EXPECT_EQ(view->bglayer().borderWidth(), 2);
    // With both gradient colours clear, the gradient layer is not attached anywhere.
    EXPECT_EQ(view->gradient().superlayer(), nullptr) << "both gradient colours clear: no gradient";

    Picture picture = shot();
    // (70, 21) is inside the 2-point top border; (70, 45) is inside the red child at window x 60
    // to 80, y 40 to 60. (20.5, 20.5) is cut off by the rounded corner and stays black.
    EXPECT_EQ(test::probe(picture, {100, 50}), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(test::probe(picture, {70, 21}), (Rgba8{0, 255, 0, 255})) << "border";
    EXPECT_EQ(test::probe(picture, {70, 45}), (Rgba8{255, 0, 0, 255})) << "content above";
    EXPECT_EQ(test::probe(picture, {20.5, 20.5}), (Rgba8{0, 0, 0, 255})) << "rounded corner";

    // One gradient colour is enough; it goes beneath the background's layer content.
    view->setGradientStart(kRed);
    view->setGradientStartLocation(0.5);
    frame();
    EXPECT_EQ(view->gradient().superlayer(), &view->bglayer());
    EXPECT_EQ(view->gradient().colors(), (std::vector<Color>{kRed, Color::clear()}));
    EXPECT_EQ(view->gradient().locations(), (std::vector<double>{0.5, 1}));
    EXPECT_EQ(view->gradient().frame(), (Rect{0, 0, 100, 60}));
    EXPECT_GT(test::probe(shot(), {30, 30}).r, 200) << "the top half is the first colour";

    // Moved to another superview, it keeps the colour it had.
    auto other = std::make_shared<View>(Rect{0, 0, 300, 300});
    window().addSubview(other);
    other->addSubview(view);
    EXPECT_EQ(view->bglayer().backgroundColor(), kBlue);
}

TEST_F(CustomViewTest, ButtonShowsItsHighlightColourWhilePressed)
{
    auto button = std::make_shared<CustomButton>(Rect{20, 20, 120, 44});
    button->setBackgroundColor(kBlue);
    button->setHighLightColor(kRed);
    button->setCornerRadius(8);
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&, ControlEvent) { taps++; });
    window().addSubview(button);
    // The button keeps its colour as `savedBackgroundColor` and clears its own background.
    EXPECT_EQ(button->savedBackgroundColor(), kBlue);
    EXPECT_EQ(button->backgroundColor(), Color::clear());
    frame();
    EXPECT_EQ(test::probe(shot(), {30, 40}), (Rgba8{0, 0, 255, 255}));

    // pointerDown and pointerUp queue events; loop().drain() delivers them before the highlight
    // and the tap count are read.
    host->pointerDown({30, 40});
    loop().drain();
    ASSERT_TRUE(button->isHighlighted());
    EXPECT_EQ(test::probe(shot(), {30, 40}), (Rgba8{255, 0, 0, 255}));
    host->pointerUp({30, 40});
    loop().drain();
    // Release fires TouchUpInside once and brings back the saved blue.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(test::probe(shot(), {30, 40}), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(button->backgroundColor(), Color::clear());

    // Without a highlight colour, pressing keeps the background.
    button->setHighLightColor(Color::clear());
    host->pointerDown({30, 40});
    loop().drain();
    EXPECT_EQ(test::probe(shot(), {30, 40}), (Rgba8{0, 0, 255, 255}));
    host->pointerUp({30, 40});
}

// Locations stay empty when both stops are set, so the colours spread evenly. No shadow corner is
// set, so the path's corner is the shadow radius, 6.
TEST_F(CustomViewTest, ButtonGradientSpreadsEvenlyAndItsShadowCornerIsTheRadius)
{
    auto button = std::make_shared<CustomButton>(Rect{20, 20, 120, 44});
    button->setGradientStart(kRed);
    button->setGradientEnd(kGreen);
    button->setShadowColor(Color::black());
    button->setShadowRadius(6);
    window().addSubview(button);
    frame();
    EXPECT_EQ(button->gradient().superlayer(), &button->bglayer());
    EXPECT_EQ(button->gradient().colors(), (std::vector<Color>{kRed, kGreen}));
    EXPECT_TRUE(button->gradient().locations().empty());
    ASSERT_TRUE(button->layer().shadowPath());
    EXPECT_EQ(*button->layer().shadowPath(), BezierPath::roundedRect({0, 0, 120, 44}, 6));
    EXPECT_EQ(button->layer().shadowOffset(), (Size{0, 6}));
    EXPECT_EQ(button->savedBackgroundColor(), Color::clear());
}

} // namespace
} // namespace qm
