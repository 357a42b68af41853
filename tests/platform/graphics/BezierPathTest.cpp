/*
 * Checks BezierPath geometry by its results: tight bounds of the built-in shapes, the turning
 * direction and accuracy of arcs, hit testing under both fill rules, affine transforms, and
 * pen-like current-point and close behaviour. The stroked-outline tests rasterise two ways of
 * drawing the same shape with cairo and compare them pixel by pixel. The coverage helper renders a
 * drawing callback onto an alpha-only surface and returns one byte per pixel, row by row, so two
 * renderings line up index for index.
 */
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qm {
namespace {

constexpr double kPi = std::numbers::pi;

// Compares each of the four fields on its own, so a failure names the edge that is off; the
// default tolerance suits bounds computed exactly rather than by flattening.
void expectRectNear(const Rect& got, const Rect& want, double tol = 1e-6)
{
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.width(), want.width(), tol);
    EXPECT_NEAR(got.height(), want.height(), tol);
}

TEST(BezierPath, ShapesHaveTheirGeometricBounds)
{
    struct Case {
        const char* name;
        BezierPath path;
        Rect bounds;
    };
    BezierPath quad;
    quad.moveTo({0, 0});
    // At t = 1/2 the curve reaches y = 2·(1/2)·(1/2)·10 = 5, so the expected height of 5 shows
    // bounds() follows the curve's extremes and not the hull of its control point, which would
    // reach 10.
    quad.quadCurveTo({10, 0}, {5, 10}); // peak at half the control's height
    // A segment capsule's third argument acts as a radius: (10,10)–(110,10) with 21.25 gives x
    // from 10 − 21.25 = −11.25 and width 100 + 2·21.25 = 142.5. A zero-length segment gives a
    // circle, and an oversized corner radius must not push the bounds past the rectangle.
    const Case cases[] = {
        {"rect", BezierPath::rect({1, 2, 30, 40}), {1, 2, 30, 40}},
        {"rounded", BezierPath::roundedRect({0, 0, 50, 20}, 8), {0, 0, 50, 20}},
        {"rounded, radius too big", BezierPath::roundedRect({0, 0, 50, 20}, 80), {0, 0, 50, 20}},
        {"ellipse", BezierPath::ellipse({10, 10, 40, 20}), {10, 10, 40, 20}},
        {"capsule rect", BezierPath::capsule(Rect{0, 0, 100, 30}), {0, 0, 100, 30}},
        {"circle", BezierPath::circle({5, 5}, 5), {0, 0, 10, 10}},
        {"segment capsule", BezierPath::capsule(Point{10, 10}, Point{110, 10}, 21.25), {-11.25, -11.25, 142.5, 42.5}},
        {"dot capsule", BezierPath::capsule(Point{3, 4}, Point{3, 4}, 2), {1, 2, 4, 4}},
        {"quad", quad, {0, 0, 10, 5}},
        {"empty", BezierPath{}, {}},
    };
    for (const auto& c : cases) {
        // Names the case in any failure from the loop body.
        SCOPED_TRACE(c.name);
        expectRectNear(c.path.bounds(), c.bounds);
    }
}

TEST(BezierPath, ArcsTurnClockwiseOnScreenWithGrowingAngles)
{
    BezierPath cw;
    // With y pointing down, growing angles from 0 to π/2 sweep from (10,0) to (0,10), so the
    // bounds are exactly the quarter square.
    cw.addArc({0, 0}, 10, 0, kPi / 2, true); // (10,0) down to (0,10)
    expectRectNear(cw.bounds(), {0, 0, 10, 10});
    // The path was empty, so the arc opens its own subpath.
    EXPECT_EQ(cw.elements().front().type, BezierPath::ElementType::moveTo);

    BezierPath ccw;
    // Sweeping the other way passes −π/2, −π and −3π/2, i.e. (0,−10), (−10,0) and (0,10), so the
    // bounds cover the whole circle.
    ccw.addArc({0, 0}, 10, 0, kPi / 2, false); // the long way round, through the top
    expectRectNear(ccw.bounds(), {-10, -10, 20, 20});

    // A current point is joined to the arc's start by a line.
    BezierPath joined;
    joined.moveTo({-50, 0});
    // The arc starts at angle π, i.e. (−10,0), so a line from (−50,0) joins it; it ends at 2π,
    // i.e. (10,0).
    joined.addArc({0, 0}, 10, kPi, 2 * kPi, true);
    EXPECT_EQ(joined.elements()[1].type, BezierPath::ElementType::lineTo);
    EXPECT_NEAR(joined.currentPoint()->x, 10, 1e-9);

    // A full circle's points stay on the circle (cubic arc error is tiny).
    BezierPath c = BezierPath::circle({0, 0}, 100);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    // A tolerance of 0.001 keeps the flattening itself far below the 0.05 bound, so any larger
    // error comes from the cubic pieces.
    cairo_set_tolerance(cr, 0.001);
    c.addTo(cr);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    // Each element of a cairo path is a header followed by its points, and header.length counts
    // both, so stepping by it visits each element; a flattened path has only moves and lines,
    // whose single point is at i + 1.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        if (flat->data[i].header.type != CAIRO_PATH_CLOSE_PATH) {
            EXPECT_NEAR(std::hypot(flat->data[i + 1].point.x, flat->data[i + 1].point.y), 100, 0.05);
        }
    }
    cairo_path_destroy(flat);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(BezierPath, ContainsFollowsTheFillRule)
{
    BezierPath p = BezierPath::rect({0, 0, 100, 100});
    // Both rectangles wind the same way, so the centre has winding number 2: filled under nonzero,
    // a hole under even-odd.
    p.append(BezierPath::rect({25, 25, 50, 50})); // same direction: a hole only for even-odd
    EXPECT_TRUE(p.contains({50, 50}));
    EXPECT_TRUE(p.contains({10, 10}));
    EXPECT_FALSE(p.contains({150, 50}));
    p.fillRule = FillRule::evenOdd;
    EXPECT_FALSE(p.contains({50, 50}));
    EXPECT_TRUE(p.contains({10, 10}));
    EXPECT_FALSE(BezierPath{}.contains({0, 0}));
    EXPECT_TRUE(BezierPath::capsule(Rect{0, 0, 100, 30}).contains({50, 15}));
    // (1,1) lies √(14² + 14²) ≈ 19.8 from the left end circle's centre (15,15), beyond its radius
    // of 15.
    EXPECT_FALSE(BezierPath::capsule(Rect{0, 0, 100, 30}).contains({1, 1})); // cut-off corner
}

TEST(BezierPath, TransformMovesEveryPoint)
{
    BezierPath p = BezierPath::ellipse({0, 0, 10, 20});
    // The expected bounds show the scale acts first: {0,0,10,20} becomes {0,0,20,10} and then
    // moves to (5,7); translating first would put the origin at (10,3.5).
    p.apply(AffineTransform::scale(2, 0.5).concat(AffineTransform::translation(5, 7)));
    expectRectNear(p.bounds(), {5, 7, 20, 10});
    BezierPath r = BezierPath::rect({0, 0, 10, 10}).transformed(AffineTransform::rotation(kPi / 4));
    // Rotating by π/4 sends (10,0) to (√50,√50), (0,10) to (−√50,√50) and (10,10) to (0,√200),
    // hence these bounds.
    expectRectNear(r.bounds(), {-std::sqrt(50.0), 0, std::sqrt(200.0), std::sqrt(200.0)}, 1e-9);
}

TEST(BezierPath, CurrentPointAndCloseBehaveLikeAPen)
{
    BezierPath p;
    EXPECT_FALSE(p.currentPoint());
    // A line with no current point starts a subpath instead of drawing from nowhere.
    p.lineTo({3, 3}); // starts with a move
    EXPECT_EQ(p.elements().front().type, BezierPath::ElementType::moveTo);
    p.lineTo({9, 3});
    p.close();
    // Closing moves the pen back to the start of the subpath.
    EXPECT_EQ(p.currentPoint(), (Point{3, 3}));
    p.close(); // a second close adds nothing
    // A repeated close is ignored, so the count stays at what the first close left.
    EXPECT_EQ(p.elements().size(), 4u);
    p.removeAllPoints();
    EXPECT_TRUE(p.isEmpty());
}

// Coverage of `draw` on a w x h A8 surface.
std::vector<int> coverage(int w, int h, const std::function<void(cairo_t*)>& draw)
{
    // A8 surfaces hold one coverage byte per pixel, from 0 to 255.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    // The drawing context is destroyed and the surface flushed before its memory is read, so all
    // drawing has landed.
    cairo_destroy(cr);
    cairo_surface_flush(s);
    std::vector<int> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(cairo_image_surface_get_data(s)[y * cairo_image_surface_get_stride(s) + x]);
    cairo_surface_destroy(s);
    return out;
}

TEST(BezierPath, StrokedOutlineCoversWhatARoundStrokeCovers)
{
    BezierPath zigzag;
    zigzag.moveTo({20, 20});
    zigzag.lineTo({120, 30});
    zigzag.lineTo({40, 90});
    zigzag.curveTo({160, 150}, {60, 180}, {200, 40});
    // A half-point final segment still has to get a round join and cap.
    zigzag.lineTo({200, 40.5}); // a tiny hook still joins round
    BezierPath closed = BezierPath::rect({60, 60, 80, 50});
    for (const BezierPath* path : {&zigzag, &closed}) {
        BezierPath styled = *path;
        styled.lineWidth = 24;
        styled.lineCap = LineCap::round;
        styled.lineJoin = LineJoin::round;
        auto stroked = coverage(240, 220, [&](cairo_t* cr) { styled.stroke(cr); });
        // The outline is built from the full width of 24, the same value given to lineWidth.
        BezierPath outline = path->strokedOutline(24);
        auto filled = coverage(240, 220, [&](cairo_t* cr) { outline.fill(cr); });
        int solidMismatch = 0, inked = 0;
        for (std::size_t i = 0; i < stroked.size(); ++i) {
            // Counts fully covered pixels, so the test fails if neither rendering draws anything.
            inked += stroked[i] == 255;
            // Anti-aliased edge pixels may differ a little; solid pixels may not.
            if (std::abs(stroked[i] - filled[i]) > 64)
                ++solidMismatch;
        }
        EXPECT_GT(inked, 3000);
        // A difference above 64 of 255 can only come from a pixel one rendering covers and the
        // other does not.
        EXPECT_EQ(solidMismatch, 0);
    }
}

TEST(BezierPath, StrokedOutlineOfAHorizontalDragIsACapsule)
{
    BezierPath drag;
    drag.moveTo({10, 10});
    for (double x = 20; x <= 110; x += 10)
        drag.lineTo({x, 10});
    // A width of 42.5 is a radius of 21.25 around the segment from (10,10) to (110,10), so the
    // bounds match the segment capsule case above.
    BezierPath outline = drag.strokedOutline(42.5);
    expectRectNear(outline.bounds(), {-11.25, -11.25, 142.5, 42.5});
    // Under nonzero, places where pieces of the outline overlap still count as inside.
    EXPECT_EQ(outline.fillRule, FillRule::nonZero);
    for (Point inside : {Point{-11, 10}, Point{131, 10}, Point{60, -11}, Point{60, 31}, Point{60, 10}})
        EXPECT_TRUE(outline.contains(inside)) << inside.x << "," << inside.y;
    // (−8,−8) lies √(18² + 18²) ≈ 25.5 from the end centre (10,10), beyond 21.25: the rounded
    // corner is cut off, and (128,28) is the same on the right.
    for (Point outside : {Point{-12, 10}, Point{132, 10}, Point{60, -12}, Point{-8, -8}, Point{128, 28}})
        EXPECT_FALSE(outline.contains(outside)) << outside.x << "," << outside.y;

    BezierPath dot;
    dot.moveTo({5, 5});
    dot.lineTo({5, 5});
    // A zero-length segment stroked at width 4 becomes a circle of radius 2 around (5,5).
    expectRectNear(dot.strokedOutline(4).bounds(), {3, 3, 4, 4});
    EXPECT_TRUE(BezierPath{}.strokedOutline(10).isEmpty());
    // A zero width yields an empty outline rather than a degenerate shape.
    EXPECT_TRUE(drag.strokedOutline(0).isEmpty());
}

} // namespace
} // namespace qm
