#include "server/ImageOps.h"
#include "ImageFixtures.h"

#include <gtest/gtest.h>

using namespace qm::server;
using namespace qm::server::test;

TEST(ImageOps, UpscaleSizesAndCap)
{
    struct Case {
        int w, h;
        double factor;
        int outW, outH;
    } cases[] = {
        {512, 384, 4, 2048, 1536},
        {100, 50, 2, 200, 100},
        {100, 50, 0.5, 100, 50},   // below 1: unchanged size
        {100, 50, 9, 400, 200},    // above 4: 4
        {3000, 1000, 4, 4096, 1365}, // capped by the longer side
        {4096, 10, 4, 4096, 10},
    };
    for (const auto& c : cases) {
        RgbImage out = upscale(gradient(c.w, c.h), c.factor);
        EXPECT_EQ(out.width, c.outW) << c.w << "x" << c.h << " x" << c.factor;
        EXPECT_EQ(out.height, c.outH) << c.w << "x" << c.h << " x" << c.factor;
    }
}

TEST(ImageOps, UpscaleKeepsTheContent)
{
    RgbImage small = gradient(64, 48);
    RgbImage big = upscale(small, 4);
    EXPECT_LT(meanAbsDiff(resize(big, 64, 48), small), 3.0);
}

TEST(ImageOps, RemoveObjectChangesOnlyNearTheMask)
{
    RgbImage img = gradient(200, 150);
    fillRect(img, 80, 60, 110, 90, 250, 20, 20); // the object
    RgbImage mask = solid(100, 75, 255, 255, 255); // half size: stretched to the picture
    fillRect(mask, 38, 28, 57, 47, 0, 0, 0);       // covers 76..114 x 56..94

    RgbImage out = removeObject(img, mask);
    ASSERT_EQ(out.width, 200);
    ASSERT_EQ(out.height, 150);
    RgbImage clean = gradient(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            bool near = x >= 68 && x < 122 && y >= 48 && y < 102;
            if (near)
                continue;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(out.row(y)[x * 3 + c], img.row(y)[x * 3 + c]) << x << "," << y;
        }
    // The red object is gone: the filled region is close to the background around it.
    double diff = 0;
    for (int y = 60; y < 90; ++y)
        for (int x = 80; x < 110; ++x)
            for (int c = 0; c < 3; ++c)
                diff += std::abs(int(out.row(y)[x * 3 + c]) - int(clean.row(y)[x * 3 + c]));
    EXPECT_LT(diff / (30 * 30 * 3), 25.0);
}

TEST(ImageOps, RemoveObjectWithAWhiteMaskReturnsThePicture)
{
    RgbImage img = gradient(120, 90);
    RgbImage out = removeObject(img, solid(120, 90, 255, 255, 255));
    EXPECT_EQ(out.pixels, img.pixels);
    // Light grey is still "not marked".
    EXPECT_EQ(removeObject(img, solid(30, 30, 200, 200, 200)).pixels, img.pixels);
}

TEST(ImageOps, BlendStrengthRunsFromInputToPainting)
{
    RgbImage input = gradient(100, 80);
    RgbImage painting = solid(100, 80, 30, 200, 90);
    EXPECT_EQ(blendInto(input, painting, 0.0).pixels, input.pixels);
    EXPECT_EQ(blendInto(input, painting, 1.0).pixels, painting.pixels);
    RgbImage half = blendInto(input, painting, 0.5);
    double toInput = meanAbsDiff(half, input), toPainting = meanAbsDiff(half, painting);
    EXPECT_GT(toInput, 5.0);
    EXPECT_GT(toPainting, 5.0);
    // The input is resized to the painting's size.
    RgbImage resized = blendInto(gradient(300, 100), painting, 0.0);
    EXPECT_EQ(resized.width, 100);
    EXPECT_EQ(resized.height, 80);
}

TEST(ImageOps, RestoreFaceKeepsTheSize)
{
    FaceRestorer restorer(QUILLMERE_FACE_CASCADE);
    EXPECT_TRUE(restorer.hasDetector());
    // The face is found and worked on; the ground around it is left as it was, and the
    // answer keeps the size and stays close to the input.
    RgbImage img = stylisedFace();
    int faces = -1;
    RgbImage out = restorer.restore(img, &faces);
    EXPECT_EQ(faces, 1);
    ASSERT_EQ(out.width, 240);
    ASSERT_EQ(out.height, 200);
    EXPECT_LT(meanAbsDiff(out, img), 20.0);
    EXPECT_GT(meanAbsDiffWhere(out, img, [](int x, int y) { return x >= 90 && x < 150 && y >= 70 && y < 140; }), 1.0);
    EXPECT_EQ(meanAbsDiffWhere(out, img, [](int x, int) { return x < 10 || x >= 232; }), 0.0);

    FaceRestorer none("");
    EXPECT_FALSE(none.hasDetector());
    RgbImage plain = none.restore(gradient(64, 40));
    EXPECT_EQ(plain.width, 64);
    EXPECT_EQ(plain.height, 40);
}
