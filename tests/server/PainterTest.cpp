/*
 * Tests the picture painter: identical requests give identical pixels, seed, prompt and scheduler
 * each change the result, sizes are exact, colour words shift the palette, scale raises luma
 * contrast, steps add fine detail, and scheduler names map to styles. Comparisons use the measures
 * from ImageFixtures.h.
 */
#include "server/Painter.h"
#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace qm::server;
using namespace qm::server::test;

namespace {

// A fixed 192 x 160 size; every other field keeps PaintRequest's defaults, so each test varies
// only what it sets.
PaintRequest request(std::string prompt, int64_t seed)
{
    PaintRequest r;
    r.prompt = std::move(prompt);
    r.seed = seed;
    r.width = 192;
    r.height = 160;
    return r;
}

} // namespace

TEST(Painter, SameRequestGivesTheSamePicture)
{
    // The unknown "something_else" checks that the fallback style is deterministic as well.
    for (const char* scheduler : {"k_lms", "euler_a", "ddim", "pndm", "something_else"}) {
        PaintRequest r = request("a lighthouse at night", 1234);
        r.scheduler = scheduler;
        RgbImage a = paint(r), b = paint(r);
        EXPECT_EQ(a.pixels, b.pixels) << scheduler;
    }
}

TEST(Painter, SeedPromptAndSchedulerEachChangeThePicture)
{
    PaintRequest base = request("a lighthouse at night", 1);
    RgbImage ref = paint(base);

    PaintRequest otherSeed = base;
    otherSeed.seed = 2;
    PaintRequest otherPrompt = base;
    otherPrompt.prompt = "a field of flowers";
    PaintRequest otherScheduler = base;
    otherScheduler.scheduler = "euler_a";

    // Each changed request must differ from the reference by more than 8 per channel on average.
    for (const auto& [name, r] : {std::pair{"seed", otherSeed}, {"prompt", otherPrompt}, {"scheduler", otherScheduler}})
        EXPECT_GT(meanAbsDiff(ref, paint(r)), 8.0) << name;
}

TEST(Painter, PictureIsExactlyTheRequestedSize)
{
    // Includes a single pixel, odd sizes and a tall strip, so no dimension may be rounded.
    const std::pair<int, int> sizes[] = {{64, 64}, {512, 512}, {384, 320}, {333, 77}, {64, 2048}, {1, 1}, {129, 130}};
    for (auto [w, h] : sizes) {
        PaintRequest r = request("size check", 5);
        r.width = w;
        r.height = h;
        RgbImage img = paint(r);
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        EXPECT_EQ(img.pixels.size(), size_t(w) * size_t(h) * 3);
    }
}

TEST(Painter, ColourWordsSteerThePalette)
{
    // Over several seeds and styles, a red prompt is redder than a blue one.
    int redder = 0, total = 0;
    for (int64_t seed = 0; seed < 4; ++seed)
        for (const char* scheduler : {"k_lms", "euler_a", "ddim", "pndm"}) {
            // "Red" is capitalised while "blue" is not, so a passing test shows the capital does
            // not hide the colour word.
            PaintRequest red = request("Red dragon", seed), blue = request("blue dragon", seed);
            red.scheduler = blue.scheduler = scheduler;
            RgbImage r = paint(red), b = paint(blue);
            double rBias = channelMean(r, 0) - channelMean(r, 2);
            double bBias = channelMean(b, 0) - channelMean(b, 2);
            // A pair counts only when red minus blue is at least 10 more for the red prompt; all
            // 16 seed and scheduler pairs must count.
            redder += rBias > bBias + 10 ? 1 : 0;
            ++total;
        }
    EXPECT_EQ(redder, total);
}

TEST(Painter, ScaleRaisesContrastAndStepsAddDetail)
{
    for (int64_t seed : {3, 11, 29}) {
        // high copies low before its scale is set, so the two differ only in scale, 2 against 15.
        PaintRequest low = request("mountains under a pale sky", seed), high = low;
        low.scale = 2;
        high.scale = 15;
        EXPECT_GT(lumaStdDev(paint(high)), lumaStdDev(paint(low)) * 1.2) << seed;

        // Both copy low, so scale stays at 2 and only the step count, 5 against 150, differs.
        PaintRequest few = low, many = low;
        few.steps = 5;
        many.steps = 150;
        EXPECT_GT(detail(paint(many)), detail(paint(few)) * 1.2) << seed;
    }
}

TEST(Painter, SchedulerNamesMapToStyles)
{
    EXPECT_EQ(styleForScheduler("k_lms"), PaintStyle::Landscape);
    EXPECT_EQ(styleForScheduler("euler_a"), PaintStyle::Nebula);
    EXPECT_EQ(styleForScheduler("ddim"), PaintStyle::Orbs);
    EXPECT_EQ(styleForScheduler("pndm"), PaintStyle::Aurora);
    // Unknown names still pick one of the styles, and which one depends on the name.
    std::set<PaintStyle> picked;
    // The range checks rely on Landscape and Aurora being the lowest and highest styles; more than
    // one style picked shows the choice depends on the name.
    for (const char* name : {"my_sampler", "lcm", "dpm++_2m", "unipc", "heun_karras", "x", ""}) {
        PaintStyle style = styleForScheduler(name);
        EXPECT_GE(int(style), int(PaintStyle::Landscape)) << name;
        EXPECT_LE(int(style), int(PaintStyle::Aurora)) << name;
        picked.insert(style);
    }
    EXPECT_GT(picked.size(), 1u);
}
