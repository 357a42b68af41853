/*
 * Renders BoxGradient boxes over the black test window and probes single pixels to tell a stroked
 * ring from a filled box. It also checks how the mask layer `crop` carries the ring width, corner
 * radius and size. A last test covers GradientView, whose gradient layer stays topmost over its
 * subviews and takes new colours only at layout.
 */
#include "tests/ui/styled/StyledFixture.h"
#include "ui/styled/BoxGradient.h"
#include "ui/styled/GradientView.h"

namespace qm {
namespace {

class BoxGradientTest : public test::StyledTest {};

// The colour of the empty window; probes expect this wherever nothing is painted.
const Rgba8 kBlack{0, 0, 0, 255};

// A red box, so every pixel the gradient paints is plainly red.
std::shared_ptr<BoxGradient> redBox(Rect frame, bool stroke)
{
    auto box = std::make_shared<BoxGradient>(frame);
    box->setFirstColor(Color::rgb(1, 0, 0));
    box->setSecondColor(Color::rgb(1, 0, 0));
    box->setIsStroke(stroke);
    return box;
}

TEST_F(BoxGradientTest, StrokeShowsOnlyARoundedRingAndNoStrokeFillsTheBox)
{
    // Only the probes whose `stroke` matches the current pass are checked. `painted` means red
    // above 200; otherwise the pixel must be within 10 of black.
    struct Probe {
        Point at;
        bool stroke;
        bool painted;
        const char* where;
    };
    // Box at (20, 20), 200 x 100; default ring 2 wide with corner radius 12.
    const Probe probes[] = {
        {{120, 70}, true, false, "centre, outline only"},
        {{21, 70}, true, true, "left edge inside the ring"},
        {{120, 21}, true, true, "top edge inside the ring"},
        {{219, 70}, true, true, "right edge inside the ring"},
        {{24, 70}, true, false, "just inside the ring"},
        {{21, 21}, true, false, "corner cut by the radius"},
        {{120, 70}, false, true, "centre, filled"},
        {{21, 21}, false, true, "corner, filled square"},
        {{120, 125}, false, false, "below the box"},
    };
    for (bool stroke : {true, false}) {
        auto box = redBox({20, 20, 200, 100}, stroke);
        window().addSubview(box);
        Picture picture = shot();
        for (const Probe& p : probes) {
            if (p.stroke != stroke)
                continue;
            Rgba8 px = test::probe(picture, p.at);
            if (p.painted)
                EXPECT_GT(px.r, 200) << p.where;
            else
                EXPECT_TRUE(test::near(px, kBlack, 10)) << p.where << " r=" << int(px.r);
        }
        box->removeFromSuperview();
    }
}

TEST_F(BoxGradientTest, RingWidthAndRadiusFollowTheirSettersAndTheBoxSize)
{
    auto box = redBox({20, 20, 200, 100}, true);
    // Stroke width 8 puts the ring over x 20 to 28, so x = 26 is painted and x = 30 is black.
    box->setStrokeW(8);
    window().addSubview(box);
    frame();
    // The gradient is masked by `crop`. The crop's white border of the stroke width, with its
    // corner radius, shapes the ring.
    EXPECT_EQ(box->gradient().mask().get(), &box->crop());
    EXPECT_EQ(box->crop().borderWidth(), 8);
    EXPECT_EQ(box->crop().cornerRadius(), 12);
    EXPECT_EQ(box->crop().borderColor(), Color::white());
    EXPECT_TRUE(box->crop().continuousCorners());
    EXPECT_TRUE(box->layer().continuousCorners());
    EXPECT_EQ(box->layer().sublayers().front().get(), &box->gradient()) << "the gradient lies lowest";
    Picture wide = shot();
    EXPECT_GT(test::probe(wide, {26, 70}).r, 200);
    EXPECT_TRUE(test::near(test::probe(wide, {30, 70}), kBlack, 10));

    // Setters after drawing apply at once; a new size reaches gradient and mask at layout.
    box->setCornerR(30);
    box->setStrokeW(3);
    EXPECT_EQ(box->crop().cornerRadius(), 30);
    EXPECT_EQ(box->crop().borderWidth(), 3);
    box->setFrame({20, 20, 260, 140});
    frame();
    EXPECT_EQ(box->gradient().frame(), (Rect{0, 0, 260, 140}));
    EXPECT_EQ(box->crop().frame(), (Rect{0, 0, 260, 140}));
    Picture grown = shot();
    // The new right edge is 280; with a 3-wide ring, x = 278.5 is painted. The left ring now
    // covers only x 20 to 23, so x = 26 is black.
    EXPECT_GT(test::probe(grown, {278.5, 100}).r, 200) << "ring follows the new right edge";
    EXPECT_TRUE(test::near(test::probe(grown, {26, 70}), kBlack, 10)) << "ring is 3 wide now";
}

TEST_F(BoxGradientTest, GradientViewCoversItsContentAndTakesNewColoursAtLayout)
{
    auto view = std::make_shared<GradientView>(Rect{0, 0, 100, 100});
    auto child = std::make_shared<View>(Rect{10, 10, 20, 20});
    child->setBackgroundColor(Color::rgb(0, 0, 1));
    view->addSubview(child);
    window().addSubview(view);
    frame();
    // The gradient layer is the last sublayer, so it draws over the child. Its clear default
    // colours let the child's blue show through.
    EXPECT_EQ(view->layer().sublayers().back().get(), &view->gradientLayer());
    EXPECT_EQ(view->gradientLayer().colors(), (std::vector<Color>{Color::clear(), Color::clear()}));
    EXPECT_EQ(view->gradientLayer().frame(), (Rect{0, 0, 100, 100}));
    // Clear by default: the child shows through.
    EXPECT_EQ(test::probe(shot(), {20, 20}), (Rgba8{0, 0, 255, 255}));

    view->setFirstColor(Color::rgb(1, 0, 0));
    view->setSecondColor(Color::rgb(0, 1, 0));
    // New colours are held until layout: the layer still has its clear stops until setNeedsLayout
    // and frame() run.
    EXPECT_EQ(view->gradientLayer().colors(), (std::vector<Color>{Color::clear(), Color::clear()}));
    view->setNeedsLayout();
    frame();
    Picture picture = shot();
    // Top to bottom, over the child.
    Rgba8 top = test::probe(picture, {20, 1}), bottom = test::probe(picture, {20, 99});
    EXPECT_GT(top.r, 240);
    EXPECT_GT(bottom.g, 240);
    // Once the gradient is opaque, it hides the blue child completely.
    EXPECT_EQ(test::probe(picture, {20, 20}).b, 0);
    // A subview added later still lies beneath after the next layout.
    view->addSubview(std::make_shared<View>(Rect{50, 50, 10, 10}));
    // After a later subview is added, the next layout puts the gradient back on top.
    view->setNeedsLayout();
    frame();
    EXPECT_EQ(view->layer().sublayers().back().get(), &view->gradientLayer());
}

} // namespace
} // namespace qm
