/*
 * Checks the picture operations on pictures drawn with cairo: stretching resizes, path masks,
 * corner rounding with its radius rule, Gaussian blur, and the named colour palette. Most tests
 * compare single Rgba8 pixels against colours known from the drawing, or against closed-form
 * values such as the normal distribution for a blurred step. The blur is also compared against
 * OpenCV's GaussianBlur on a photo-like picture through a PSNR measure over the colour bytes. The
 * palette tests cover lookup, the caching of looked-up colours when the file changes, and the
 * fatal messages for missing or invalid entries.
 */
#include "platform/graphics/Palette.h"
#include "platform/graphics/PictureOperations.h"
#include "tests/support/PhotoFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <fstream>

namespace qm {
namespace {

Picture solid(Size size, double scale, double r, double g, double b)
{
    return Picture::draw(size, scale, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_paint(cr);
    });
}

// Left part black up to `edge` (points), the rest white.
Picture stepEdge(double w, double h, double edge)
{
    return Picture::draw({w, h}, 1, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, edge, h);
        cairo_fill(cr);
    });
}

Rgba8 rgb(int r, int g, int b) { return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255}; }

TEST(ResizeImage, FractionalSizeIsKeptExactlyAndFilledToTheLastRow)
{
    Picture src = Picture::draw({600, 400}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 300, 200);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, 0, 200, 600, 200);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_rectangle(cr, 300, 0, 300, 200);
        cairo_fill(cr);
    });
    // A height of 341.33 points at scale 1 needs 342 pixel rows; the size keeps the fraction while
    // the last, partial row must still be painted.
    Picture out = PartialConvolution::shared().resizeImage(src, 512, 341.33);
    EXPECT_EQ(out.size(), (Size{512, 341.33}));
    EXPECT_EQ(out.scale(), 1.0);
    EXPECT_EQ(out.pixelWidth(), 512);
    EXPECT_EQ(out.pixelHeight(), 342);
    EXPECT_EQ(out.pixel(10, 10), rgb(255, 0, 0));
    EXPECT_EQ(out.pixel(500, 10), rgb(0, 255, 0));
    EXPECT_EQ(out.pixel(10, 330), rgb(0, 0, 255));
    EXPECT_EQ(out.pixel(511, 341), rgb(0, 0, 255)); // the partial row is not transparent
}

TEST(ResizeImage, StretchesWithoutKeepingTheAspectRatio)
{
    // A red band over the left sixth (100 of 600 points) stays a sixth when squeezed.
    Picture src = Picture::draw({600, 400}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 100, 400);
        cairo_fill(cr);
    });
    // Width shrinks by 0.5 and height by 0.75, so the 100-point band ends at 50 in the output.
    Picture out = PartialConvolution::shared().resizeImage(src, 300, 300);
    EXPECT_EQ(out.size(), (Size{300, 300}));
    EXPECT_EQ(out.pixel(45, 0), rgb(255, 0, 0));
    EXPECT_EQ(out.pixel(45, 299), rgb(255, 0, 0));
    EXPECT_EQ(out.pixel(55, 150), rgb(0, 0, 255));
    EXPECT_EQ(out.pixel(299, 299), rgb(0, 0, 255));
    // The band's edge falls at 50: the pixels on either side lean clearly each way.
    EXPECT_GT(out.pixel(49, 150).r, 200);
    EXPECT_GT(out.pixel(50, 150).b, 200);
}

TEST(ResizeImage, BigDownscaleAveragesInsteadOfAliasing)
{
    // One-pixel checkerboard: any filter that skips pixels gives stripes or moire.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 1024);
    cairo_surface_flush(s);
    for (int y = 0; y < 1024; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
        for (int x = 0; x < 1024; ++x)
            row[x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    cairo_surface_mark_dirty(s);
    Picture src = Picture::fromSurface(s);
    cairo_surface_destroy(s);
    // The factor is about 6.8 horizontally and 10.24 vertically, so every output pixel covers many
    // black and white pixels and should average near 128 grey.
    Picture out = PartialConvolution::shared().resizeImage(src, 150, 100);
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 150; x += 7) {
            Rgba8 p = out.pixel(x, y);
            ASSERT_NEAR(p.r, 128, 4) << x << "," << y;
            ASSERT_EQ(p.a, 255);
        }
}

TEST(ResizeImage, UpscaleIsSmoothAndKeepsTransparencyValid)
{
    Picture src = Picture::draw({2, 1}, 1, [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_fill(cr); // right pixel stays transparent
    });
    // The source is one opaque white pixel beside a transparent one; stretched 32 times across,
    // alpha must fall from 255 to 0 left to right. previous starts at 256 so the first column
    // always passes.
    Picture out = PartialConvolution::shared().resizeImage(src, 64, 4);
    int previous = 256;
    for (int x = 0; x < 64; ++x) {
        Rgba8 p = out.pixel(x, 2);
        EXPECT_LE(p.a, previous + 12) << x; // falls off, small filter ripple allowed
        previous = p.a;
        // Straight colour stays white wherever anything is visible.
        if (p.a > 16) {
            EXPECT_GE(p.r, 240) << x;
        }
    }
    EXPECT_EQ(out.pixel(0, 0).a, 255);
    EXPECT_EQ(out.pixel(63, 0).a, 0);
}

TEST(ResizeImage, PictureWithoutPixelsGivesATransparentPictureOfTheSize)
{
    Picture out = PartialConvolution::shared().resizeImage(Picture(), 40, 30);
    EXPECT_EQ(out.size(), (Size{40, 30}));
    EXPECT_EQ(out.pixel(20, 15).a, 0);
}

TEST(RenderMask, CapsuleIsBlackExactlyInsideAndWhiteOutside)
{
    const double cx0 = 80, cx1 = 220, cy = 100, r = 40;
    BezierPath capsule = BezierPath::capsule(Point{cx0, cy}, Point{cx1, cy}, r);
    Picture mask = renderMask(capsule, 300, 200);
    EXPECT_EQ(mask.size(), (Size{300, 200}));
    EXPECT_EQ(mask.scale(), 1.0);
    const Color& white = Palette::shared().color("White");
    const Color& black = Palette::shared().color("Black");
    auto byte = [](double v) { return int(std::lround(v * 255)); };
    Rgba8 W = rgb(byte(white.r), byte(white.g), byte(white.b)), B = rgb(byte(black.r), byte(black.g), byte(black.b));
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Distances are measured from pixel centres to the segment between the two cap
            // centres; a two-point band around the radius is left for antialiasing.
            double px = x + 0.5, py = y + 0.5;
            double along = std::clamp(px, cx0, cx1);
            double d = std::hypot(px - along, py - cy); // distance to the capsule's spine
            if (d < r - 1) {
                ASSERT_EQ(mask.pixel(x, y), B) << x << "," << y;
                ++inside;
            } else if (d > r + 1) {
                ASSERT_EQ(mask.pixel(x, y), W) << x << "," << y;
                ++outside;
            } else {
                ASSERT_EQ(mask.pixel(x, y).a, 255); // edge pixels are grey, never see-through
            }
        }
    // The counts prove the loops really covered both regions: the capsule is about 140 x 80 + pi x
    // 40 x 40 = 16,200 of the 60,000 pixels.
    EXPECT_GT(inside, 10000);
    EXPECT_GT(outside, 30000);

    // An empty path covers nothing, and the 20.5 height rounds up to 21 rows, all white.
    Picture blank = renderMask(BezierPath{}, 30, 20.5);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(blank.pixel(x, y), W);
}

TEST(RenderMask, UsesNonZeroWindingWhateverThePathSays)
{
    BezierPath twice = BezierPath::rect({0, 0, 100, 100});
    twice.append(BezierPath::rect({25, 25, 50, 50}));
    // Under even-odd the inner square would be a hole; renderMask must fill it anyway.
    twice.fillRule = FillRule::evenOdd;
    EXPECT_EQ(renderMask(twice, 100, 100).pixel(50, 50), rgb(0, 0, 0));
}

TEST(RoundCorners, RadiusRule)
{
    struct Case {
        Size size;
        double r;
        bool wholeSide;
        double expected;
    };
    // The expected values show the rule: a radius above half the shorter side is cut to it (8 on
    // 10 x 40 gives 5, 30.01 on 100 x 60 gives 30), wholeSide uses half the shorter side (256),
    // and zero or negative radii also give half the shorter side.
    const Case cases[] = {
        {{10, 40}, 8, false, 5},    {{512, 512}, 8, false, 8},  {{512, 512}, 8, true, 256},
        {{100, 60}, 30, false, 30}, {{100, 60}, 30.01, false, 30}, {{100, 60}, 0, false, 30},
        {{100, 60}, -4, false, 30},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cornerRadiusFor(c.size, c.r, c.wholeSide), c.expected)
            << c.size.width << "x" << c.size.height << " r=" << c.r << " whole=" << c.wholeSide;
}

TEST(RoundCorners, ClipsToTheRoundedRectangleInPoints)
{
    Picture src = solid({512, 512}, 1, 0.2, 0.4, 0.6);
    Picture out = roundCorners(src, 8, false);
    EXPECT_EQ(out.size(), src.size());
    EXPECT_EQ(out.pixel(0, 0).a, 0);
    EXPECT_EQ(out.pixel(511, 511).a, 0);
    EXPECT_EQ(out.pixel(8, 1), src.pixel(8, 1)); // past the corner's curve
    EXPECT_EQ(out.pixel(256, 0), src.pixel(256, 0));
    EXPECT_EQ(src.pixel(0, 0).a, 255); // the input is untouched

    // 10 x 40 at scale 2 (20 x 80 pixels): radius 5 points makes the ends half discs.
    Picture tall = roundCorners(solid({10, 40}, 2, 1, 1, 1), 8, false);
    EXPECT_EQ(tall.scale(), 2.0);
    EXPECT_EQ(tall.pixel(10, 2).a, 255); // near the top of the half disc
    EXPECT_EQ(tall.pixel(1, 3).a, 0);
    EXPECT_EQ(tall.pixel(0, 40).a, 255); // straight side
    EXPECT_EQ(tall.pixel(1, 77).a, 0);

    EXPECT_TRUE(roundCorners(Picture(), 8, false).isEmpty());
}

TEST(BlurImage, RadiusZeroOnlyRoundsTheCorners)
{
    // The loops skip an 8-pixel margin so the rounded corners are left out of the comparison.
    Picture src = stepEdge(64, 48, 32);
    auto out = blurImage(src, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), src.size());
    EXPECT_EQ(out->pixel(0, 0).a, 0);
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 56; ++x)
            ASSERT_EQ(out->pixel(x, y), src.pixel(x, y));
}

// Standard normal cumulative distribution, written through erfc.
double normalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

TEST(BlurImage, StepEdgeBecomesAGaussianRampWithClampedBorders)
{
    // Small radius (blurred at full size) and large radius (blurred on a reduced copy).
    for (double sigma : {2.0, 3.0, 4.0, 7.0, 12.0, 30.0}) {
        SCOPED_TRACE(sigma);
        const int w = 512, h = 256, edge = 256;
        auto out = blurImage(stepEdge(w, h, edge), sigma);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), (Size{double(w), double(h)}));
        int previous = -1, worst = 0;
        for (int x = 0; x < w; ++x) {
            int v = out->pixel(x, h / 2).r;
            EXPECT_GE(v, previous - 1) << x; // monotonic ramp
            previous = v;
            // A blurred step is 255 times the normal CDF of the signed distance from the pixel
            // centre to the edge: at sigma 2, x = 255 gives z = -0.25, 0.401 x 255 = 102.
            int expected = int(std::lround(255 * normalCdf((x + 0.5 - edge) / sigma)));
            worst = std::max(worst, std::abs(v - expected));
        }
        EXPECT_LE(worst, 8);
        // Borders repeat the edge pixels: no fade to transparency or darkness there.
        for (int y : {0, 1, h / 2, h - 1}) {
            // The column lies past 3 sigma plus 20 beyond the edge, where the ramp has reached
            // white; the top and bottom rows there must stay opaque.
            EXPECT_EQ(out->pixel(w / 2 + 3 * int(sigma) + 20, y).a, 255);
        }
        EXPECT_EQ(out->pixel(w - 1, h / 2), rgb(255, 255, 255));
        EXPECT_EQ(out->pixel(w / 2 + 3 * int(sigma) + 20, 0), rgb(255, 255, 255));
        EXPECT_EQ(out->pixel(0, 0).a, 0); // rounded corner
    }
}

// Peak signal-to-noise ratio of the colour channels of `out` against `ref` (both 4 bytes
// per pixel), leaving out the 8 x 8 corners that blurImage rounds off.
double psnrOutsideCorners(const Picture& out, const cv::Mat& ref)
{
    cairo_surface_t* s = out.bitmap();
    const int w = ref.cols, h = ref.rows;
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    double squares = 0;
    std::size_t count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel is skipped only when both coordinates lie in an 8-pixel band, which leaves
            // out exactly the four 8 x 8 corners.
            if ((x < 8 || x >= w - 8) && (y < 8 || y >= h - 8))
                continue;
            std::uint32_t a, b;
            std::memcpy(&a, data + y * stride + x * 4, 4);
            std::memcpy(&b, ref.ptr(y) + x * 4, 4);
            // Shifts 0, 8 and 16 pick the three colour bytes of the native-endian pixel value and
            // skip alpha at 24.
            for (int shift : {0, 8, 16}) {
                double d = double((a >> shift) & 0xFF) - double((b >> shift) & 0xFF);
                squares += d * d;
            }
            count += 3;
        }
    const double mse = squares / double(count);
    // 10 log10(255^2 / MSE); 40 dB corresponds to a mean squared error of 6.5. Identical images
    // would give infinity, so 99 is returned instead.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(BlurImage, MatchesOpenCvsGaussianOnAPhotoWithin40dB)
{
    // Radii at and around each step from full size to the reduced copies, on a square and
    // on an odd-sized picture (blocks cut short at the far edges).
    for (auto [w, h] : {std::pair{1024, 1024}, std::pair{601, 397}}) {
        Picture photo = test::photoLikePicture(w, h);
        cairo_surface_t* s = photo.bitmap();
        // The Mat wraps the cairo pixels without copying, using cairo's stride, so it stays valid
        // only while photo lives.
        cv::Mat src(h, w, CV_8UC4, cairo_image_surface_get_data(s), std::size_t(cairo_image_surface_get_stride(s)));
        for (double sigma : {0.5, 1.0, 1.49, 1.5, 2.0, 3.99, 4.0, 7.99, 8.0, 15.99, 16.0, 30.0}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " sigma " << sigma);
            cv::Mat ref;
            // Size (0,0) lets OpenCV derive the kernel size from sigma, and BORDER_REPLICATE
            // matches the clamped borders blurImage is expected to use.
            cv::GaussianBlur(src, ref, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
            auto out = blurImage(photo, sigma);
            ASSERT_TRUE(out);
            EXPECT_GE(psnrOutsideCorners(*out, ref), 40.0);
        }
    }
}

TEST(BlurImage, NoPixelsMeansNoPicture)
{
    EXPECT_FALSE(blurImage(Picture(), 10));
    // 20 x 10 points at scale 3 is 60 x 30 pixels, so (30,15) is the centre.
    auto scaled = blurImage(solid({20, 10}, 3, 0, 1, 0), 5);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->scale(), 3.0);
    EXPECT_EQ(scaled->size(), (Size{20, 10}));
    EXPECT_EQ(scaled->pixel(30, 15), rgb(0, 255, 0)); // a flat picture stays flat
}

TEST(Palette, EveryNamedColourResolvesAndIsKept)
{
    const char* names[] = {"Gradient_1", "Gradient_2", "White", "Black", "Block", "Block 2", "Overlay", "Label",
                           "Gray5",      "Gray15",     "Gray30", "Gray50", "Gray70", "Stroke", "Divider", "Sub_Red"};
    for (const char* name : names)
        ASSERT_TRUE(Palette::shared().find(name)) << name;
    EXPECT_EQ(paletteColor("White"), Color::white());
    EXPECT_EQ(paletteColor("Black"), Color::black());
    EXPECT_FALSE(Palette::shared().find("Purple"));
}

TEST(Palette, AColourOnceLookedUpIsKeptWhenTheFileChanges)
{
    test::TempDir dir;
    const auto file = dir.path() / "palette.json";
    // The ofstream is a temporary, closed at the end of the statement, so the file is complete
    // before Palette reads it.
    std::ofstream(file) << R"({"White": "#FFFFFF", "Black": "#000000"})";
    Palette p(file);
    const Color& white = p.color("White");
    EXPECT_EQ(white, Color::white());
    std::ofstream(file, std::ios::trunc) << R"({"White": "#FF0000", "Black": "#00FF00"})";
    EXPECT_EQ(p.color("White"), Color::white());
    EXPECT_EQ(white, Color::white()); // references handed out stay valid and unchanged
}

TEST(PaletteDeathTest, MissingNameIsFatalAndNamed)
{
    auto file = std::filesystem::temp_directory_path() / "quillmere-palette-test.json";
    {
        std::ofstream(file) << R"({"White": "#FFFFFF", "Broken": "pink"})";
    }
    Palette p(file);
    EXPECT_EQ(p.color("White"), Color::white());
    // EXPECT_DEATH runs the call in a child process and matches the given pattern against its
    // error output.
    EXPECT_DEATH(p.color("Sub_Red"), "colour \"Sub_Red\" missing");
    EXPECT_DEATH(p.color("Broken"), "\"Broken\" has no valid value");
    // Constructing a palette from a missing file does not die; only the first lookup does.
    Palette none(file.parent_path() / "no-such-palette.json");
    EXPECT_DEATH(none.color("White"), "\"White\" cannot read");
    std::filesystem::remove(file);
}

} // namespace
} // namespace qm
