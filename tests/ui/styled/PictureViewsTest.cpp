/*
 * Exercises three picture-based views on the styled fixture's headless window. UIImageViewBlur
 * blurs its picture, trims it and rounds its corners. UIVisualOpacity stores its opacity as a
 * percentage and mirrors it in alpha. IconGradient paints a left-to-right gradient only where its
 * icon is opaque. Blur results are read pixel by pixel from the view's image, and the gradient is
 * read from a window screenshot taken with shot().
 */
#include "tests/ui/styled/StyledFixture.h"
#include "ui/styled/IconGradient.h"
#include "ui/styled/UIImageViewBlur.h"
#include "ui/styled/UIVisualOpacity.h"

namespace qm {
namespace {

class PictureViewsTest : public test::StyledTest {};

// Left half black, right half white, opaque; `scale` pixels per point.
Picture halves(Size size, double scale)
{
    // The rectangles are in points, so at scale 2 a 100 × 60 picture is 200 × 120 pixels and the
    // split falls at pixel 100.
    return Picture::draw(size, scale, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, size.width / 2, size.height);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, size.width / 2, 0, size.width / 2, size.height);
        cairo_fill(cr);
    });
}

TEST_F(PictureViewsTest, BlurTrimsTenPixelsEachSideAndRoundsTheCorners)
{
    struct Case {
        Size points;
        double scale;
        std::vector<Size> pixelsAfterEachBlur; // empty size: no picture shown
    };
    // Each blur trims ten pixels from the result of the previous one. So 100 × 60 at scale 1
    // becomes 80 × 40, then 60 × 20, and the third blur leaves 40 × 0, which shows nothing. At
    // scale 2 the 200 × 120 pixels become 180 × 100, then 160 × 80. A 20-pixel-wide picture is
    // empty after a single trim.
    const Case cases[] = {
        {{100, 60}, 1, {{80, 40}, {60, 20}, {0, 0}}},
        {{100, 60}, 2, {{180, 100}, {160, 80}}}, // pixels, not points
        {{20, 60}, 1, {{0, 0}}},                 // nothing is left after the trim
    };
    for (const Case& c : cases) {
        auto view = std::make_shared<UIImageViewBlur>(halves(c.points, c.scale));
        // The radius grows by 2 per step (3, 5, 7), but the expected trim stays ten pixels each
        // side whatever the radius.
        double r = 3;
        for (Size expected : c.pixelsAfterEachBlur) {
            view->setBlur(r);
            EXPECT_EQ(view->blur(), r);
            const Picture& p = view->image();
            if (expected.width == 0) {
                EXPECT_TRUE(p.isEmpty()) << c.points.width;
                continue;
            }
            ASSERT_FALSE(p.isEmpty());
            EXPECT_EQ(p.pixelWidth(), int(expected.width));
            EXPECT_EQ(p.pixelHeight(), int(expected.height));
            // Scale 1 after the blur means the result is counted in pixels, which is why the
            // scale-2 case expects 180 × 100 rather than a point size.
            EXPECT_EQ(p.scale(), 1);
            // Corners rounded by 8; the middle of each side stays opaque.
            EXPECT_EQ(p.pixel(0, 0).a, 0);
            EXPECT_EQ(p.pixel(p.pixelWidth() - 1, p.pixelHeight() - 1).a, 0);
            EXPECT_EQ(p.pixel(0, p.pixelHeight() / 2).a, 255);
            EXPECT_EQ(p.pixel(p.pixelWidth() / 2, 0).a, 255);
            // (3, 3) is about 7.07 from the centre of a radius-8 corner at (8, 8), so it lies
            // inside the curve; a larger radius would make it transparent.
            EXPECT_GT(p.pixel(3, 3).a, 0) << "radius 8, not more";
            r += 2;
        }
    }
}

TEST_F(PictureViewsTest, BlurSoftensTheEdgeAndLeavesFlatAreasAlone)
{
    auto view = std::make_shared<UIImageViewBlur>(halves({100, 60}, 1));
    view->setBlur(4);
    const Picture& p = view->image();
    // The hard edge at x = 50 is now at x = 40 of the trimmed picture, and soft.
    Rgba8 edgeLeft = p.pixel(38, 20), edgeRight = p.pixel(41, 20);
    EXPECT_GT(edgeLeft.r, 20);
    EXPECT_LT(edgeRight.r, 235);
    EXPECT_LT(edgeLeft.r, edgeRight.r);
    // x = 12 and x = 70 lie far from the edge relative to radius 4, so they stay close to pure
    // black and pure white.
    EXPECT_LT(p.pixel(12, 20).r, 3);
    EXPECT_GT(p.pixel(70, 20).r, 252);
}

TEST_F(PictureViewsTest, BlurWithoutAPictureOnlyStoresTheRadius)
{
    auto view = std::make_shared<UIImageViewBlur>();
    view->setBlur(12);
    EXPECT_EQ(view->blur(), 12);
    EXPECT_TRUE(view->image().isEmpty());
}

TEST_F(PictureViewsTest, OpacityIsGivenInPercent)
{
    // A fresh view for each value checks the defaults (100 and alpha 1) every time, and 72.5
    // checks that fractional percentages are kept.
    for (double percent : {35.0, 0.0, 100.0, 72.5}) {
        auto view = std::make_shared<UIVisualOpacity>(BlurStyle::Regular);
        EXPECT_EQ(view->opac(), 100);
        EXPECT_EQ(view->alpha(), 1);
        view->setOpac(percent);
        EXPECT_EQ(view->opac(), percent);
        EXPECT_DOUBLE_EQ(view->alpha(), percent / 100);
    }
}

TEST_F(PictureViewsTest, IconGradientPaintsLeftToRightWhereThePictureIsOpaque)
{
    // Opaque only in the top half; its colour (white) must not show.
    Picture icon = Picture::draw({100, 40}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, 100, 20);
        cairo_fill(cr);
    });
    // The frame starts at (10, 10). Window x 11 and 109 are just inside the view's two ends, and y
    // 15 is icon row 5, in the opaque band (icon y 0..20). Window (60, 40) is icon row 30, which
    // is transparent, so the fixture's black window background shows there.
    auto view = std::make_shared<IconGradient>(Rect{10, 10, 100, 40});
    view->setImage(icon);
    window().addSubview(view);
    Picture picture = shot();
    Rgba8 left = test::probe(picture, {11, 15}), right = test::probe(picture, {109, 15});
    EXPECT_GT(left.g, 240) << "green on the left";
    EXPECT_LT(left.b, 15);
    EXPECT_GT(right.b, 240) << "blue on the right";
    EXPECT_LT(right.g, 15);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(test::probe(picture, {60, 40}), (Rgba8{0, 0, 0, 255})) << "transparent half shows nothing";
    // The gradient runs in unit coordinates from the middle of the left edge to the middle of the
    // right edge, and its frame covers the view's bounds.
    EXPECT_EQ(view->gradient().startPoint(), (Point{0, 0.5}));
    EXPECT_EQ(view->gradient().endPoint(), (Point{1, 0.5}));
    EXPECT_EQ(view->gradient().frame(), (Rect{0, 0, 100, 40}));

    // New colours and a new picture apply at once.
    view->setColor_1(Color::rgb(1, 0, 0));
    // Both colours are red, so the gradient is solid red. The new icon is opaque only in rows
    // 20..40, so window y 15 now shows the black background and y 40 shows red.
    view->setColor_2(Color::rgb(1, 0, 0));
    view->setImage(Picture::draw({100, 40}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 20, 100, 20);
        cairo_fill(cr);
    }));
    picture = shot();
    EXPECT_EQ(test::probe(picture, {60, 15}), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(test::probe(picture, {60, 40}), (Rgba8{255, 0, 0, 255}));
}

} // namespace
} // namespace qm
