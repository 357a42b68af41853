/*
 * Tests the size-dependent helpers behind the edit tools, as plain functions with no screen: which
 * enhance entries a picture gets, the size sent for face restoration, and the brush size title.
 */
#include "results/edit/EditTools.h"

#include <gtest/gtest.h>

namespace qm::edit {
namespace {

// A picture gets Upscale only when both sides are under 1024. 1024 on either side gives Fix Face
// alone, while 1023.9 square gets both. Fix Face always comes first.
TEST(EditTools, UpscaleIsOfferedOnlyBelow1024PointsAFixFaceAlwaysInTextOrder)
{
    struct Case {
        Size picture;
        std::vector<std::string> entries;
    };
    const std::vector<std::string> both{"Fix Face", "Upscale"};
    const std::vector<std::string> faceOnly{"Fix Face"};
    const Case cases[] = {
        {{1024, 800}, faceOnly}, {{800, 1024}, faceOnly}, {{2048, 2048}, faceOnly},
        {{1000, 800}, both},     {{1023.9, 1023.9}, both}, {{512, 512}, both},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enhanceEntries(c.picture), c.entries) << c.picture.width << "x" << c.picture.height;
}

TEST(EditTools, FaceRestorationScalesTheLongerSideDownTo512)
{
    struct Case {
        Size picture;
        std::optional<Size> sent;
    };
    // The longer side is scaled to 512 and the other by the same factor, so 513x10 becomes 512 by
    // about 9.98. A longer side already at or below 512 gives nullopt.
    const Case cases[] = {
        {{600, 400}, Size{512, 400 * 512.0 / 600}}, // 512 x 341.33
        {{400, 600}, Size{400 * 512.0 / 600, 512}},
        {{1024, 1024}, Size{512, 512}},
        {{513, 10}, Size{512, 10 * 512.0 / 513}},
        {{512, 512}, std::nullopt},
        {{300, 512}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height));
        auto sent = faceRestorationSize(c.picture);
        ASSERT_EQ(sent.has_value(), c.sent.has_value());
        if (sent) {
            EXPECT_DOUBLE_EQ(sent->width, c.sent->width);
            EXPECT_DOUBLE_EQ(sent->height, c.sent->height);
        }
    }
    // 400 times 512 over 600 is 341.33, checked again here as a readable number.
    EXPECT_NEAR(faceRestorationSize({600, 400})->height, 341.33, 0.01);
}

TEST(EditTools, TheSizeTitleIsTheFractionInWholePercent)
{
    // The fraction rounds to the nearest whole percent: 0.333 gives 33 and 0.666 gives 67.
    EXPECT_EQ(brushSizeTitle(0.5), "Size: 50");
    EXPECT_EQ(brushSizeTitle(1), "Size: 100");
    EXPECT_EQ(brushSizeTitle(0.333), "Size: 33");
    EXPECT_EQ(brushSizeTitle(0), "Size: 0");
    EXPECT_EQ(brushSizeTitle(0.666), "Size: 67");
}

} // namespace
} // namespace qm::edit
