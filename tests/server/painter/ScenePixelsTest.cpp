// What the painted scenes show, measured on their pixels.
#include "server/Painter.h"
#include "server/painter/Composition.h"
#include "server/painter/Finish.h"
#include "server/painter/Layout.h"
#include "server/painter/Vocabulary.h"
#include "server/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace qm::server;
using namespace qm::server::painter;
using namespace qm::server::test;

namespace {

const Vocabulary& vocabulary()
{
    // Loaded once on first call and shared by every test here, including the ones that paint from
    // several threads at once.
    static const Vocabulary v = Vocabulary::loadOrEmpty(Vocabulary::resourcePath());
    return v;
}

// Defaults to a 256x256 picture and the k_lms scheduler, so each test sets only what it measures.
PaintRequest request(std::string prompt, int64_t seed, int w = 256, int h = 256, std::string scheduler = "k_lms")
{
    PaintRequest r;
    r.prompt = std::move(prompt);
    r.seed = seed;
    r.width = w;
    r.height = h;
    r.scheduler = std::move(scheduler);
    return r;
}

// Every picture here uses the real vocabulary. Tests that need a different one call paint
// directly.
RgbImage draw(const PaintRequest& r) { return paint(r, vocabulary()); }

double lumaAt(const RgbImage& img, int x, int y)
{
    const uint8_t* p = img.row(y) + x * 3;
    // Pixels are packed RGB, three bytes each. The weights sum to 1, so luma stays in 0..255.
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
}

// Mean luma over rows y0..y1-1 and columns x0..x1-1, where x1 < 0 means the full width. An empty
// or inverted range divides by 1 and gives 0.
double meanLuma(const RgbImage& img, int y0, int y1, int x0 = 0, int x1 = -1)
{
    if (x1 < 0)
        x1 = img.width;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += lumaAt(img, x, y);
    return sum / double(std::max(1, (y1 - y0) * (x1 - x0)));
}

double meanChannel(const RgbImage& img, int c, int y0, int y1, int x0, int x1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += img.row(y)[x * 3 + c];
    return sum / double(std::max(1, (y1 - y0) * (x1 - x0)));
}

// Bright pixels standing alone: much brighter than the ring of pixels two away.
int isolatedBrightPixels(const RgbImage& img, int y0, int y1)
{
    int count = 0;
    // Rows and columns stay two away from every border, so the ring reads stay inside the image.
    for (int y = std::max(2, y0); y < std::min(img.height - 2, y1); ++y)
        for (int x = 2; x < img.width - 2; ++x) {
            double l = lumaAt(img, x, y);
            // A pixel counts only if it is at least 110 and more than 60 above the mean of the
            // four pixels two steps away. For example, 200 amid 120s counts, but 170 amid 120s
            // does not.
            if (l < 110)
                continue;
            double ring = (lumaAt(img, x - 2, y) + lumaAt(img, x + 2, y) + lumaAt(img, x, y - 2) + lumaAt(img, x, y + 2)) / 4;
            count += l > ring + 60 ? 1 : 0;
        }
    return count;
}

// Of the strong edges in `before`, the share that `after` still has within a pixel.
double edgesKept(const RgbImage& before, const RgbImage& after)
{
    auto strong = [](const RgbImage& img, int x, int y) {
        // A strong edge is one where the sum of the x and y central differences exceeds 60. The
        // 2-pixel loop border leaves room for the ±1 neighbour search below.
        return std::abs(lumaAt(img, x + 1, y) - lumaAt(img, x - 1, y)) + std::abs(lumaAt(img, x, y + 1) - lumaAt(img, x, y - 1)) > 60;
    };
    int edges = 0, kept = 0;
    for (int y = 2; y < before.height - 2; ++y)
        for (int x = 2; x < before.width - 2; ++x) {
            if (!strong(before, x, y))
                continue;
            ++edges;
            bool near = false;
            // Searches the 3x3 neighbourhood in after and stops at the first strong edge, so an
            // edge shifted by one pixel still counts as kept.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = strong(after, x + dx, y + dy);
            kept += near;
        }
    // With no strong edges in before the result is 0, avoiding a division by zero.
    return edges ? double(kept) / edges : 0.0;
}

size_t distinctColours(const RgbImage& img)
{
    std::set<uint32_t> colours;
    for (size_t i = 0; i < img.pixels.size(); i += 3)
        colours.insert(uint32_t(img.pixels[i]) << 16 | uint32_t(img.pixels[i + 1]) << 8 | img.pixels[i + 2]);
    return colours.size();
}

} // namespace

TEST(PainterScene, NightSkyIsDarkAndStarry)
{
    // Four schedulers and two seeds, so darkness and stars must not depend on either.
    for (const char* scheduler : {"k_lms", "euler_a", "ddim", "pndm"})
        for (int64_t seed : {4, 19}) {
            RgbImage night = draw(request("a quiet lake in the hills at night", seed, 256, 256, scheduler));
            RgbImage noon = draw(request("a quiet lake in the hills at noon", seed, 256, 256, scheduler));
            // The top 30% of rows, 76 of 256, stands for the sky.
            const int skyRows = 256 * 3 / 10;
            EXPECT_LT(meanLuma(night, 0, skyRows), 55) << scheduler << " " << seed;
            EXPECT_GT(meanLuma(noon, 0, skyRows), 90) << scheduler << " " << seed;
            // Stars appear as isolated bright pixels: at least 8 at night and fewer than 3 at
            // noon.
            EXPECT_GE(isolatedBrightPixels(night, 0, skyRows), 8) << scheduler << " " << seed;
            EXPECT_LT(isolatedBrightPixels(noon, 0, skyRows), 3) << scheduler << " " << seed;
        }
}

TEST(PainterScene, LighthouseAtDuskIsTallNarrowAndBrightToppedAgainstAWarmSky)
{
    for (const char* scheduler : {"k_lms", "pndm"})
        for (int64_t seed : {2, 11, 23}) {
            const int W = 320, H = 320;
            RgbImage with = draw(request("a lighthouse at dusk", seed, W, H, scheduler));
            // The same sea and sky without it (its usual setting is the sea).
            RgbImage without = draw(request("the sea at dusk", seed, W, H, scheduler));
            // Both pictures share the seed, and the horizon of the scene without the tower bounds
            // the sky rows compared below.
            const float horizon = planScene(vocabulary().read("the sea at dusk"), W, H, seed).horizon;

            // Columns where much of the sky changed: the tower.
            std::vector<int> changed(size_t(W), 0);
            int top = H;
            for (int y = 0; y < int(horizon); ++y)
                for (int x = 0; x < W; ++x) {
                    const uint8_t *a = with.row(y) + x * 3, *b = without.row(y) + x * 3;
                    int d = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
                    // A pixel counts as changed when any channel differs by more than 40. top
                    // records the highest changed row.
                    if (d > 40) {
                        changed[size_t(x)]++;
                        top = std::min(top, y);
                    }
                }
            int x0 = -1, x1 = -1;
            for (int x = 0; x < W; ++x)
                if (changed[size_t(x)] > H / 6) {
                    x0 = x0 < 0 ? x : x0;
                    x1 = x;
                }
            ASSERT_GE(x0, 0) << scheduler << " " << seed << ": no tall shape";
            const int width = x1 - x0 + 1, tall = *std::max_element(changed.begin(), changed.end());
            // The shape must be at least three times as tall as wide, and no wider than W/8, i.e.
            // 40 px.
            EXPECT_GE(tall, width * 3) << scheduler << " " << seed << ": not narrow (" << width << " wide, " << tall << " tall)";
            EXPECT_LE(width, W / 8) << scheduler << " " << seed;
            for (int x = x0; x <= x1; ++x)
                EXPECT_GT(changed[size_t(x)], H / 8) << "the tall columns are one run";

            // Its top (the lamp) is the brightest part of it.
            double lamp = 0;
            // lamp is the brightest pixel in the top fifth of the shape. body averages its lower
            // half, with a quarter of the width trimmed from each side to stay off the outline.
            for (int y = top; y < top + tall / 5; ++y)
                for (int x = x0; x <= x1; ++x)
                    lamp = std::max(lamp, lumaAt(with, x, y));
            double body = meanLuma(with, top + tall / 2, int(horizon) - 1, x0 + width / 4, x1 - width / 4 + 1);
            EXPECT_GT(lamp, 200) << scheduler << " " << seed;
            EXPECT_GT(lamp, body + 50) << scheduler << " " << seed;

            // The sky beside it is warm and brightens towards the horizon.
            const int side = x0 > W / 2 ? 0 : x1 + W / 10;
            const int sideEnd = x0 > W / 2 ? x0 - W / 10 : W;
            // The low band runs from 70% of the horizon to two rows above it. Red must beat blue
            // there by 25, and luma must beat the top 20% by 20.
            const int low0 = int(horizon * 0.7f), low1 = int(horizon) - 2;
            EXPECT_GT(meanChannel(with, 0, low0, low1, side, sideEnd), meanChannel(with, 2, low0, low1, side, sideEnd) + 25)
                << scheduler << " " << seed;
            EXPECT_GT(meanLuma(with, low0, low1, side, sideEnd), meanLuma(with, 0, int(horizon * 0.2f), side, sideEnd) + 20)
                << scheduler << " " << seed;
        }
}

TEST(PainterScene, PixelArtHasAFewColoursInSquareBlocks)
{
    // The sizes are not all multiples of the block, so partial blocks at the right and bottom are
    // left out of the count.
    for (auto [w, h] : {std::pair{256, 256}, {320, 200}, {100, 330}})
        for (const char* prompt : {"pixel art castle on a hill at sunset", "8-bit dragon over the sea", "pixel art"}) {
            RgbImage img = draw(request(prompt, 9, w, h));
            // The number of distinct colours must be between 4 and kPixelArtColours.
            EXPECT_LE(distinctColours(img), size_t(kPixelArtColours)) << prompt;
            EXPECT_GE(distinctColours(img), 4u) << prompt;
            const int block = pixelBlock(w, h);
            int uniform = 0, blocks = 0;
            for (int by = 0; by + block <= h; by += block)
                for (int bx = 0; bx + block <= w; bx += block, ++blocks) {
                    bool same = true;
                    for (int y = by; y < by + block && same; ++y)
                        same = std::equal(img.row(y) + bx * 3, img.row(y) + (bx + block) * 3, img.row(by) + bx * 3);
                    uniform += same;
                }
            EXPECT_EQ(uniform, blocks) << prompt << " " << w << "x" << h;
        }
}

TEST(PainterScene, PencilSketchIsNearGrey)
{
    for (const char* prompt : {"pencil sketch of a red barn in a green field", "a sketch of a blue dragon at sunset", "charcoal drawing"}) {
        RgbImage img = draw(request(prompt, 5));
        int worst = 0;
        for (size_t i = 0; i < img.pixels.size(); i += 3) {
            int r = img.pixels[i], g = img.pixels[i + 1], b = img.pixels[i + 2];
            // worst is the largest channel spread found in any pixel; at most 3 means every pixel
            // is near grey.
            worst = std::max({worst, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
        }
        EXPECT_LE(worst, 3) << prompt;
        EXPECT_GT(lumaStdDev(img), 12) << prompt << ": a sketch, not a blank page";
    }
}

TEST(PainterScene, TheSameRequestGivesTheSameBytesEvenFromManyThreads)
{
    const char* prompts[] = {"a lighthouse at dusk",       "oil painting of a ship in a storm", "watercolor village by the lake",
                             "pencil sketch of a temple",  "pixel art robot in the city",       "neon koi in a rainy alley at night",
                             "anime cat in a snowy forest", "photo of a misty waterfall",       "a galaxy over the desert"};
    std::vector<RgbImage> first;
    // Reference pictures, painted serially on the test thread.
    for (const char* p : prompts)
        first.push_back(draw(request(p, 77, 160, 144, "euler_a")));
    std::vector<std::vector<RgbImage>> again(4);
    std::vector<std::thread> threads;
    // Four threads paint the same nine requests at once, each into its own vector, so only state
    // inside the painter is shared.
    for (auto& out : again)
        threads.emplace_back([&] {
            for (const char* p : prompts)
                out.push_back(draw(request(p, 77, 160, 144, "euler_a")));
        });
    for (auto& t : threads)
        t.join();
    for (const auto& run : again)
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(run[i].pixels, first[i].pixels) << prompts[i];
}

TEST(PainterScene, APictureOwesNothingToTheOnesPaintedBeforeItOnItsThread)
{
    // Working buffers are kept per thread (and given back after big pictures); a thread
    // that painted other sizes and styles first must still paint what a fresh thread paints.
    const char* prompts[] = {"oil painting of a ship in a storm", "watercolor village by the lake",
                             "pencil sketch of a temple",         "pixel art robot in the city",
                             "neon koi in a rainy alley at night", "anime cat in a snowy forest",
                             "a lighthouse at dusk"};
    std::vector<RgbImage> fresh;
    // Each reference picture comes from a new thread that paints nothing else.
    for (const char* prompt : prompts)
        std::thread([&] { fresh.push_back(draw(request(prompt, 5, 150, 110))); }).join();
    std::vector<RgbImage> after;
    std::thread([&] {
        // One thread first paints every style at three other sizes with another seed, including
        // 1100x1000, then repaints the reference requests.
        for (const char* other : prompts) {
            (void)draw(request(other, 9, 300, 200));
            (void)draw(request(other, 9, 90, 170));
            (void)draw(request(other, 9, 1100, 1000)); // big enough to give its buffers back
        }
        for (const char* prompt : prompts)
            after.push_back(draw(request(prompt, 5, 150, 110)));
    }).join();
    for (size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(after[i].pixels, fresh[i].pixels) << prompts[i];
}

TEST(PainterScene, DifferentSubjectsWithTheSameSeedGiveDifferentPictures)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"a cat", "a castle"}, {"a boat on the sea", "a ship on the sea"}, {"a dog in a field", "a tree in a field"},
        {"a robot", "a portal"}, {"a dragon", "a bird"},
    };
    for (auto [a, b] : pairs)
        for (int64_t seed : {1, 2}) {
            // The seed and size are the same, and only the subject differs.
            RgbImage x = draw(request(a, seed)), y = draw(request(b, seed));
            int differing = 0;
            for (size_t i = 0; i < x.pixels.size(); i += 3)
                differing += std::abs(x.pixels[i] - y.pixels[i]) + std::abs(x.pixels[i + 1] - y.pixels[i + 1]) > 60 ? 1 : 0;
            // More than 2% of pixels must differ, i.e. 1310 of 65536.
            EXPECT_GT(differing, 256 * 256 / 50) << a << " / " << b << " seed " << seed;
        }
}

TEST(PainterScene, WeatherChangesTheScene)
{
    auto lowerHalf = [](const RgbImage& img) { return meanLuma(img, img.height / 2, img.height); };
    auto darkness = [](const RgbImage& img) { return 255.0 - meanLuma(img, 0, img.height); };
    // Contrast along the horizon, where fog lies thickest.
    auto horizonContrast = [](const RgbImage& img) {
        // A band 2/5 of the height starting at 7/20 of it; at 256 rows that is rows 89..190.
        RgbImage band(img.width, img.height * 2 / 5);
        for (int y = 0; y < band.height; ++y)
            std::copy(img.row(y + img.height * 7 / 20), img.row(y + img.height * 7 / 20) + img.width * 3, band.row(y));
        return lumaStdDev(band);
    };
    // Where the picture without weather is flat (on the street, below the clouds), how much
    // more what the weather added changes across (x) than down (y). Steep streaks change
    // across; a change without direction (fog, or the grain under a new tone) scores zero.
    auto steepness = [](const RgbImage& with, const RgbImage& without) {
        auto d = [&](int x, int y) { return lumaAt(with, x, y) - lumaAt(without, x, y); };
        double across = 0, down = 0;
        int flat = 0;
        // Only the bottom third is measured, and only where the weatherless picture's gradient is
        // at most 4, so its own detail is not counted.
        for (int y = with.height * 2 / 3; y < with.height; ++y)
            for (int x = 1; x < with.width; ++x) {
                double g = std::abs(lumaAt(without, x, y) - lumaAt(without, x - 1, y)) +
                           std::abs(lumaAt(without, x, y) - lumaAt(without, x, y - 1));
                if (g > 4)
                    continue;
                ++flat;
                across += std::abs(d(x, y) - d(x - 1, y));
                down += std::abs(d(x, y) - d(x, y - 1));
            }
        // Divided by the number of flat pixels, floored at 1, so a region with no flat pixels
        // gives 0.
        return (across - down) / std::max(1, flat);
    };
    for (int64_t seed : {3, 8}) {
        RgbImage snowy = draw(request("a cottage in the hills in winter", seed)), plain = draw(request("a cottage in the hills", seed));
        // Snow must raise the mean luma of the lower half by more than 30.
        EXPECT_GT(lowerHalf(snowy), lowerHalf(plain) + 30) << "snow, seed " << seed;
        RgbImage storm = draw(request("a ship on the sea in a storm", seed)), calm = draw(request("a ship on the sea", seed));
        EXPECT_GT(darkness(storm), darkness(calm) + 15) << "storm, seed " << seed;
        RgbImage fog = draw(request("foggy mountains", seed)), clear = draw(request("mountains", seed));
        // Fog must cut horizon contrast below 70% of the clear picture's.
        EXPECT_LT(horizonContrast(fog), horizonContrast(clear) * 0.7) << "fog, seed " << seed;
        RgbImage rain = draw(request("a street in the rain", seed)), dry = draw(request("a street", seed));
        RgbImage wet = draw(request("a street in the fog", seed));
        EXPECT_GT(steepness(rain, dry), 0.3) << "rain, seed " << seed;
        // Fog on the same street must score, in absolute value, under a quarter of the rain's
        // steepness.
        EXPECT_LT(std::abs(steepness(wet, dry)), steepness(rain, dry) / 4) << "fog has no streaks, seed " << seed;
    }
}

TEST(PainterScene, StylesFinishTheWholePicture)
{
    const int64_t seed = 12;
    const char* scene = "a castle on a hill at sunset";
    RgbImage plain = draw(request(scene, seed));
    auto styled = [&](const char* style) { return draw(request(std::string(style) + " " + scene, seed)); };

    // Each style word is prefixed to the same scene and seed, so any difference comes from the
    // style alone.
    RgbImage oil = styled("oil painting of"), water = styled("watercolor of"), neon = styled("neon"),
             cartoon = styled("anime"), photo = styled("photo of");
    // Oil repaints every area but keeps the strong edges where they were.
    EXPECT_GT(meanAbsDiff(oil, plain), 3.0);
    // At least 70% of the plain picture's strong edges must survive within a pixel.
    EXPECT_GT(edgesKept(plain, oil), 0.7);
    // Watercolour smooths the fine grain away and lightens towards the paper.
    EXPECT_LT(detail(water), detail(plain) * 0.8);
    EXPECT_GT(meanLuma(water, 0, 256), meanLuma(plain, 0, 256) + 10);
    // Neon: a dark scene with glowing, saturated lines.
    EXPECT_LT(meanLuma(neon, 0, 256), meanLuma(plain, 0, 256) - 25);
    int glowing = 0;
    for (size_t i = 0; i < neon.pixels.size(); i += 3) {
        int hi = std::max({neon.pixels[i], neon.pixels[i + 1], neon.pixels[i + 2]});
        int lo = std::min({neon.pixels[i], neon.pixels[i + 1], neon.pixels[i + 2]});
        // A glowing pixel has its brightest channel above 180 and more than 90 above its dimmest.
        glowing += hi > 180 && hi - lo > 90 ? 1 : 0;
    }
    EXPECT_GT(glowing, 200);
    // Cartoon: few flat tones and dark outlines.
    EXPECT_LT(distinctColours(cartoon), distinctColours(plain) / 4);
    int outline = 0;
    for (size_t i = 0; i < cartoon.pixels.size(); i += 3)
        outline += cartoon.pixels[i] == 18 && cartoon.pixels[i + 1] == 16 && cartoon.pixels[i + 2] == 22 ? 1 : 0;
    EXPECT_GT(outline, 300);
    // A photo is the plain scene with a finer grain.
    EXPECT_LT(meanAbsDiff(photo, plain), 6.0);
    EXPECT_LT(detail(photo), detail(plain));
}

TEST(PainterScene, UnreadablePromptsKeepTheAbstractCompositions)
{
    // A default-constructed Vocabulary gives every prompt exactly the composition paintComposition
    // returns.
    Vocabulary none;
    for (const char* prompt : {"a lighthouse at dusk", "zxq vrr plm", "a soft dreamy glow of violet azure light"})
        for (const char* scheduler : {"k_lms", "euler_a", "ddim", "pndm"}) {
            PaintRequest r = request(prompt, 31, 128, 96, scheduler);
            RgbImage composition = paintComposition(r);
            EXPECT_EQ(paint(r, none).pixels, composition.pixels) << prompt;
            // With the real vocabulary, prompts that do not paint a scene must also match the
            // composition; prompts that do are skipped.
            if (!vocabulary().read(prompt).paintsScene()) {
                EXPECT_EQ(draw(r).pixels, composition.pixels) << prompt;
            }
        }
    // A style word alone finishes a composition.
    PaintRequest r = request("zxq vrr, pencil sketch", 31, 128, 96);
    // Unreadable words plus a style word must still differ from the bare composition, so the
    // finish applies on its own.
    EXPECT_NE(draw(r).pixels, paintComposition(r).pixels);
}

TEST(PainterScene, EveryMotifPaintsAtAnySize)
{
    // Every subject word's motif, alone and with a style, at awkward sizes: exact size, no crash.
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 9}, {333, 77}, {64, 700}};
    int finish = 0;
    const char* styles[] = {"", "oil painting", "watercolor", "pencil", "pixel art", "neon", "anime", "photo"};
    for (Motif m : vocabulary().motifsNamed())
        for (auto [w, h] : sizes) {
            // A running counter rotates the styles across motifs and sizes, so each motif meets
            // several styles. Pictures wider than 100 px also get night and rain.
            std::string prompt = std::string(nameOf(m)) + " " + styles[finish++ % 8] + (w > 100 ? " at night in the rain" : "");
            RgbImage img = draw(request(prompt, 3, w, h));
            ASSERT_EQ(img.width, w) << prompt;
            ASSERT_EQ(img.height, h) << prompt;
            // The output must be exactly the requested size, at three bytes per pixel.
            ASSERT_EQ(img.pixels.size(), size_t(w) * size_t(h) * 3) << prompt;
        }
}
