/*
 * Renders layer trees through Renderer into a Canvas and checks the result by sampling
 * unpremultiplied pixels. It covers masks, gradients, shadows, corner clipping, group opacity,
 * transforms, borders, content modes, culling, text, offscreen rendering and picture resampling.
 * Several tests keep one Renderer across draws and read its stats counters, which add up over that
 * renderer's life, to tell whether a shadow, text content or scaled picture was reused or redone.
 * Probe points sit well inside or well outside shapes, so antialiased edges cannot sway the
 * results.
 */
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Renderer.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/TextLayer.h"
#include "tests/platform/layers/PixelProbe.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace qm {
namespace {

using test::Canvas;

class RendererTest : public test::VirtualClockTest {};

// A plain layer with the given frame and a solid background; most scenes are built from these.
std::shared_ptr<Layer> box(Rect frame, Color color)
{
    auto l = std::make_shared<Layer>();
    l->setFrame(frame);
    l->setBackgroundColor(color);
    return l;
}

TEST_F(RendererTest, MaskedGradientShowsOnlyThroughTheMask)
{
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame({0, 0, 100, 100});
    gradient->setColors({Color::rgb(1, 0, 0), Color::rgb(0, 0, 1)});
    auto mask = std::make_shared<ShapeLayer>();
    mask->setFrame({0, 0, 100, 100});
    // The mask path is in the mask's own space and covers the 50 x 50 square centred in the
    // gradient; only that square keeps alpha.
    mask->setPath(makePath(BezierPath::rect({25, 25, 50, 50})));
    gradient->setMask(mask);

    Canvas c(100, 100);
    c.draw(*gradient);
    EXPECT_LT(c.at(10, 10).a, 0.01);  // outside the mask
    EXPECT_LT(c.at(90, 50).a, 0.01);
    auto top = c.at(50, 30), bottom = c.at(50, 70);
    EXPECT_GT(top.a, 0.99);
    EXPECT_GT(bottom.a, 0.99);
    // Default direction is top to bottom: red above, blue below.
    EXPECT_GT(top.r, top.b);
    EXPECT_GT(bottom.b, bottom.r);
}

TEST_F(RendererTest, HorizontalGradientFollowsStartAndEndPoints)
{
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame({0, 0, 100, 10});
    gradient->setColors({Color::rgb(0, 1, 0), Color::rgb(0, 0, 1)});
    // Start and end points are unit coordinates of the bounds: (0, 0.5) to (1, 0.5) runs left to
    // right across the middle.
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    gradient->setLocations({0, 1});
    Canvas c(100, 10);
    c.draw(*gradient);
    EXPECT_GT(c.at(2, 5).g, 0.9);
    EXPECT_GT(c.at(97, 5).b, 0.9);
    // Halfway between pure green and pure blue, the green channel is about one half.
    EXPECT_NEAR(c.at(50, 5).g, 0.5, 0.05);
}

TEST_F(RendererTest, ShadowOnlyShapeDrawsASoftDisc)
{
    // No fill, no stroke: only the blurred shadow of the path shows.
    auto dot = std::make_shared<ShapeLayer>();
    dot->setFrame({0, 0, 100, 100});
    dot->setFillColor(std::nullopt);
    // The ellipse is a circle of radius 10 centred at (50, 50). So (60, 50) lies on its edge, and
    // (66, 50) lies 6 points beyond it, where the radius-4 blur still leaves some glow.
    dot->setShadowPath(makePath(BezierPath::ellipse({40, 40, 20, 20})));
    dot->setShadowColor(Color::white());
    dot->setShadowOpacity(1);
    dot->setShadowOffset({0, 0});
    dot->setShadowRadius(4);

    Canvas c(100, 100);
    c.draw(*dot);
    double centre = c.at(50, 50).a, rim = c.at(60, 50).a, outside = c.at(66, 50).a, far = c.at(90, 90).a;
    EXPECT_GT(centre, 0.85);
    EXPECT_GT(rim, 0.2);   // the edge is soft: neither full nor empty
    EXPECT_LT(rim, 0.8);
    EXPECT_GT(outside, 0.0); // the glow reaches beyond the path
    EXPECT_LT(outside, rim);
    EXPECT_LT(far, 0.01);
    EXPECT_GT(c.at(50, 50).r, 0.95); // white shadow
}

TEST_F(RendererTest, ShadowFollowsOffsetAndLayerShapeAndIsBlurredOnce)
{
    auto card = box({20, 20, 40, 40}, Color::white());
    card->setShadowOpacity(1);
    card->setShadowRadius(2);
    // Offset 10 down moves the shadow of the card, which spans 20 to 60, to y 30 to 70. So (40,
    // 65) is shadow with no card over it, and (40, 15) is above everything.
    card->setShadowOffset({0, 10});
    Canvas c(100, 100);
    Renderer r;
    c.draw(*card, r);
    EXPECT_GT(c.at(40, 65).a, 0.8);   // below the card, inside the offset shadow
    EXPECT_LT(c.at(40, 15).a, 0.05);  // nothing above it
    EXPECT_LT(c.at(40, 65).r, 0.1);   // black shadow
    // One draw needs one blur.
    EXPECT_EQ(r.stats().shadowsBlurred, 1u);

    // Moving the card keeps the blurred shadow.
    card->setPosition({50, 50});
    // Position (50, 50) with the centred anchor puts the card at 30 to 70 and its shadow at 40 to
    // 80. The size is unchanged, so the blurred shadow is reused and the count stays 1.
    c.draw(*card, r);
    EXPECT_EQ(r.stats().shadowsBlurred, 1u);
    EXPECT_GT(c.at(50, 75).a, 0.8);
    // Resizing it does not.
    card->setBounds({0, 0, 30, 30});
    // The new 30 x 30 bounds change the shadow's shape, so it must be blurred again.
    c.draw(*card, r);
    EXPECT_EQ(r.stats().shadowsBlurred, 2u);
}

TEST_F(RendererTest, CornerRadiusClipsBackgroundAndSublayers)
{
    auto parent = box({0, 0, 100, 100}, Color::rgb(1, 0, 0));
    // Radius 30 with masksToBounds clips the background and every sublayer to the rounded
    // rectangle; (2, 2) lies in the cut-away corner.
    parent->setCornerRadius(30);
    parent->setMasksToBounds(true);
    parent->addSublayer(box({0, 0, 100, 100}, Color::rgb(0, 0, 1)));
    // Spans 90 to 130 on both axes, mostly outside the parent's 100 x 100 bounds.
    auto outsider = box({90, 90, 40, 40}, Color::rgb(0, 1, 0));
    parent->addSublayer(outsider);

    Canvas c(140, 140);
    c.draw(*parent);
    EXPECT_LT(c.at(2, 2).a, 0.01);   // rounded corner cut away
    EXPECT_GT(c.at(50, 50).b, 0.99); // sublayer inside
    EXPECT_LT(c.at(110, 110).a, 0.01); // sublayer beyond the bounds is clipped

    // The same canvas is reused; draw clears it first, so nothing from the clipped pass remains.
    parent->setMasksToBounds(false);
    c.draw(*parent);
    EXPECT_GT(c.at(2, 2).a, 0.99);     // unclipped sublayer fills the corner
    EXPECT_GT(c.at(110, 110).g, 0.99); // and overhangs
}

TEST_F(RendererTest, OpacityAppliesToTheWholeGroup)
{
    auto parent = std::make_shared<Layer>();
    parent->setFrame({0, 0, 100, 100});
    parent->setOpacity(0.5);
    parent->addSublayer(box({0, 0, 60, 60}, Color::rgb(1, 0, 0)));
    // The boxes overlap from 40 to 60 on both axes, and (50, 50) lies in that overlap.
    parent->addSublayer(box({40, 40, 60, 60}, Color::rgb(0, 0, 1)));
    Canvas c(100, 100);
    c.draw(*parent);
    // Overlap: blue over red composited first, then faded, so alpha stays 0.5.
    auto overlap = c.at(50, 50);
    // Fading each box on its own would give 1 - 0.5 * 0.5 = 0.75 alpha where they overlap; fading
    // the composited group once gives 0.5.
    EXPECT_NEAR(overlap.a, 0.5, 0.02);
    EXPECT_GT(overlap.b, 0.95);
    EXPECT_NEAR(c.at(10, 10).a, 0.5, 0.02);
}

TEST_F(RendererTest, TransformsRotateAndScaleAboutTheAnchor)
{
    auto root = std::make_shared<Layer>();
    root->setFrame({0, 0, 100, 100});
    auto bar = box({40, 10, 20, 80}, Color::black()); // a tall bar centred at (50, 50)
    root->addSublayer(bar);
    // Rotation is about the anchor, the bar's centre (50, 50): the 20 x 80 bar turns into 80 x 20,
    // spanning x 10 to 90 and y 40 to 60.
    bar->setTransform(AffineTransform::rotation(M_PI / 2));
    Canvas c(100, 100);
    c.draw(*root);
    EXPECT_GT(c.at(15, 50).a, 0.99); // now lying horizontally
    EXPECT_LT(c.at(50, 15).a, 0.01);
    // frame() reports the transformed extent, so a quarter turn makes the width 80.
    EXPECT_NEAR(bar->frame().width(), 80, 1e-9);

    // Half scale about the centre leaves a 10 x 40 bar at y 30 to 70, so (50, 35) is covered and
    // (50, 25) is not.
    bar->setTransform(AffineTransform::scale(0.5, 0.5));
    c.draw(*root);
    EXPECT_GT(c.at(50, 35).a, 0.99);
    EXPECT_LT(c.at(50, 25).a, 0.01);
}

TEST_F(RendererTest, BorderIsDrawnInsideTheBoundsAboveSublayers)
{
    auto parent = box({0, 0, 50, 50}, Color::white());
    parent->addSublayer(box({0, 0, 50, 50}, Color::rgb(0, 0, 1)));
    // The 4-point border covers x 0 to 4 on the left edge and is painted over the blue sublayer,
    // so (1, 25) reads red.
    parent->setBorderWidth(4);
    parent->setBorderColor(Color::rgb(1, 0, 0));
    Canvas c(60, 60);
    c.draw(*parent);
    EXPECT_GT(c.at(1, 25).r, 0.99);
    EXPECT_GT(c.at(25, 25).b, 0.99);
    // (55, 25) lies past the 50-point bounds, so the border does not reach outward.
    EXPECT_LT(c.at(55, 25).a, 0.01);
}

TEST_F(RendererTest, ContentsFollowTheContentMode)
{
    // A 2 x 1 point picture, red left half, blue right half.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // At scale 1.0 the picture is 2 x 1 points. The surface is destroyed right away, and the
    // picture is still drawn later.
    Picture picture = Picture::fromSurface(s, 1.0);
    cairo_surface_destroy(s);

    auto view = std::make_shared<Layer>();
    view->setFrame({0, 0, 100, 100});
    // A 2:1 picture in a 100 x 100 square. AspectFit scales it to 100 x 50 and centres it, leaving
    // y 0 to 25 empty. AspectFill scales it to 200 x 100 and covers the square. Center keeps it at
    // 2 x 1 in the middle, so (50, 5) stays empty.
    view->setContents(picture);
    struct Case {
        ContentMode mode;
        Point probe;
        double alpha;
    } cases[] = {
        {ContentMode::ScaleToFill, {50, 5}, 1},
        {ContentMode::AspectFit, {50, 5}, 0},   // letterbox above
        {ContentMode::AspectFit, {10, 50}, 1},
        {ContentMode::AspectFill, {50, 5}, 1},
        {ContentMode::Center, {50, 5}, 0},
    };
    Canvas c(100, 100);
    for (auto& k : cases) {
        view->setContentMode(k.mode);
        c.draw(*view);
        // The mode is streamed as an int, so a failure names its case.
        EXPECT_NEAR(c.at(k.probe.x, k.probe.y).a, k.alpha, 0.01) << int(k.mode);
    }
    view->setContentMode(ContentMode::AspectFill);
    // AspectFill places the 200-wide image at x -50 to 150, with red from -50 to 50. Once it is
    // clipped to the bounds, x 0 to 50 shows red.
    view->setMasksToBounds(true);
    c.draw(*view);
    EXPECT_GT(c.at(2, 50).r, 0.9); // aspect fill crops the sides: only red shows on the left
}

TEST_F(RendererTest, OffscreenLayersAreSkipped)
{
    auto root = std::make_shared<Layer>();
    root->setFrame({0, 0, 100, 100});
    // Boxes start at y 0, 60, 120 and so on. Only the first two, y 0 to 40 and 60 to 100, reach
    // into the 100-point root, so 8 are culled.
    for (int i = 0; i < 10; ++i)
        root->addSublayer(box({0, double(i) * 60, 100, 40}, Color::black()));
    Canvas c(100, 100);
    Renderer r;
    c.draw(*root, r);
    EXPECT_EQ(r.stats().layersCulled, 8u);
    // (50, 70) lies in the second box, which must still be drawn.
    EXPECT_GT(c.at(50, 70).a, 0.99);
}

TEST_F(RendererTest, TextLayerDrawsInItsColourAndIsCached)
{
    auto label = std::make_shared<TextLayer>();
    label->setFrame({0, 0, 200, 40});
    label->setText("HHHH");
    TextAttributes attrs;
    attrs.font = Font::system(30, Font::Weight::Bold);
    label->setAttributes(attrs);
    label->setForegroundColor(Color::rgb(1, 0, 0));
    Canvas c(200, 40);
    Renderer r;
    c.draw(*label, r);
    double inked = 0;
    // Every other pixel is sampled. Each sample inked above half alpha must be red, and more than
    // 20 such samples prove the glyphs were drawn.
    for (int x = 0; x < 200; x += 2)
        for (int y = 0; y < 40; y += 2)
            if (c.at(x, y).a > 0.5) {
                inked++;
                EXPECT_GT(c.at(x, y).r, 0.9);
            }
    EXPECT_GT(inked, 20);
    // Unchanged text drawn again by the same renderer is served from its content cache.
    c.draw(*label, r);
    EXPECT_EQ(r.stats().contentCacheHits, 1u);
}

TEST_F(RendererTest, RenderToSurfaceUsesTheLayersOwnSpaceAtScale)
{
    auto layer = box({300, 300, 10, 20}, Color::rgb(0, 1, 0));
    Renderer r;
    // The layer's position of (300, 300) plays no part: its 10 x 20 point bounds at scale 2 become
    // 20 x 40 pixels, and the last pixel, (19, 39), is green.
    Picture picture = r.renderToPicture(*layer, 2);
    EXPECT_EQ(picture.size(), (Size{10, 20}));
    EXPECT_EQ(picture.pixelWidth(), 20);
    EXPECT_EQ(picture.pixel(19, 39).g, 255);
    // The surface is returned to the caller, who destroys it; it uses the same 20 x 40 pixels.
    cairo_surface_t* s = r.renderToSurface(*layer, 2);
    EXPECT_EQ(cairo_image_surface_get_width(s), 20);
    EXPECT_EQ(cairo_image_surface_get_height(s), 40);
    EXPECT_GT(Canvas::pixel(s, 19, 39).g, 0.99);
    cairo_surface_destroy(s);
}

// A picture of two halves, red on the left and blue on the right, `w` x `h` pixels.
Picture halves(int w, int h)
{
    // At scale 1.0 the point size equals the pixel size; w / 2 splits the picture at its middle.
    return Picture::draw({double(w), double(h)}, 1.0, [w, h](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, w / 2.0, h);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_fill(cr);
        cairo_rectangle(cr, w / 2.0, 0, w / 2.0, h);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_fill(cr);
    });
}

TEST_F(RendererTest, AScaledPictureIsResampledOnceItsSizeHoldsAndLooksTheSame)
{
    auto view = std::make_shared<Layer>();
    // x 0.25 puts the layer off the device-pixel grid. 400 x 200 pixels shown at 50 x 25 points
    // become 100 x 50 device pixels on the scale-2 canvas, so the picture is scaled down.
    view->setFrame({0.25, 0, 50, 25});
    view->setContents(halves(400, 200));
    // 120 x 60 device pixels.
    Canvas c(60, 30, 2);
    Renderer r;
    auto probes = [&] {
        EXPECT_GT(c.at(10, 12).r, 0.95);
        EXPECT_LT(c.at(10, 12).b, 0.05);
        EXPECT_GT(c.at(40, 12).b, 0.95);
        EXPECT_LT(c.at(55, 12).a, 0.01) << "nothing outside the layer";
    };
    c.draw(*view, r);
    probes();
    EXPECT_EQ(r.stats().scaledCopiesMade, 0u) << "a size seen once is drawn directly";
    // The second draw at the same size makes the scaled copy, and the third reuses it.
    c.draw(*view, r);
    probes();
    EXPECT_EQ(r.stats().scaledCopiesMade, 1u);
    c.draw(*view, r);
    probes();
    EXPECT_EQ(r.stats().scaledCopyHits, 1u);

    // A size that changes every frame (a pinch) is never copied.
    for (int i = 1; i <= 4; ++i) {
        // Widths 51 to 54 each appear only once, so none earns a copy and the count stays 1.
        view->setFrame({0, 0, 50.0 + i, 25});
        c.draw(*view, r);
    }
    EXPECT_EQ(r.stats().scaledCopiesMade, 1u);

    // Another picture is copied anew, and what shows is the new one.
    view->setFrame({0, 0, 50, 25});
    // Same size but a new picture: the cached copy belongs to the old one. Over the three draws a
    // second copy is made, and green shows.
    view->setContents(Picture::draw({400, 200}, 1.0, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_paint(cr);
    }));
    c.draw(*view, r);
    c.draw(*view, r);
    c.draw(*view, r);
    EXPECT_EQ(r.stats().scaledCopiesMade, 2u);
    EXPECT_GT(c.at(10, 12).g, 0.95);
    EXPECT_LT(c.at(10, 12).r, 0.05);

    // Rotated, it is drawn directly.
    view->setTransform(AffineTransform::rotation(0.3));
    // Under rotation the copy path is not used, so the count stays at 2.
    c.draw(*view, r);
    c.draw(*view, r);
    EXPECT_EQ(r.stats().scaledCopiesMade, 2u);
}

} // namespace
} // namespace qm
