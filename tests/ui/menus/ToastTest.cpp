/*
 * Checks the toast made by showToast: its size and placement in the fixture's 390 by 844 host, its
 * colours, and its timing on the virtual clock. A toast appears over 0.25 s, holds for 2 s, then
 * fades and is removed 0.25 s later, so it lives 2.5 s from the call. The tests step the clock
 * across each of these edges and read the alpha, the transform and whether the toast is still in
 * the host.
 */
#include "ui/menus/AlertView.h"

#include "tests/ui/menus/MenuTestSupport.h"

namespace qm {
namespace {

using test::MenuFixture;

class ToastTest : public MenuFixture {};

TEST_F(ToastTest, SizesToItsTextAndWrapsLongTextWithinTheMargins)
{
    struct Case {
        const char* name;
        std::string text;
        bool wraps;
    };
    const Case cases[] = {
        {"short", "Copied to clipboard!", false},
        {"long", "Please enter a prompt to create. A longer message keeps going well past the width of the "
                 "screen so that it must wrap onto several lines.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto toast = showToast(c.text, *host);
        loop().advance(0.25);
        window->prepareFrame();
        Rect f = toast->frame();
        // The toast is centred in the host: 390 / 2 = 195 across and 844 / 2 = 422 down.
        EXPECT_NEAR(f.midX(), 195, 1e-9);
        EXPECT_NEAR(f.midY(), 422, 1e-9);
        // Its width is at most the host width less 20 points on each side.
        EXPECT_LE(f.width(), 390 - 40 + 1e-9);
        EXPECT_EQ(toast->content->automationText(), c.text);
        Rect text = toast->content->frame();
        // The text sits 24 points in from the sides and 10 points from the top and bottom.
        EXPECT_NEAR(text.minX(), 24, 1e-9);
        EXPECT_NEAR(text.minY(), 10, 1e-9);
        EXPECT_NEAR(f.width() - text.maxX(), 24, 1e-9);
        EXPECT_NEAR(f.height() - text.maxY(), 10, 1e-9);
        EXPECT_EQ(toast->content->lineCount() > 1, c.wraps);
        // Wrapped text fills the full 350-point width, while short text stays narrower.
        if (c.wraps)
            EXPECT_NEAR(f.width(), 350, 1e-9);
        else
            EXPECT_LT(f.width(), 350);
        EXPECT_EQ(toast->backgroundColor(), paletteColor("White"));
        EXPECT_EQ(toast->content->textColor(), paletteColor("Black"));
        toast->removeFromSuperview();
    }
}

TEST_F(ToastTest, StaysTwoSecondsAfterAppearingAndIsGoneAQuarterSecondLater)
{
    auto toast = showToast("Copied to clipboard!", *host);
    // Appearing: from shrunk on its bottom edge and transparent, to its full size.
    EXPECT_EQ(toast->alpha(), 1.0);
    // Alpha is already 1 at the call, and only the transform is still animating.
    loop().advance(0.25); // finished appearing
    EXPECT_EQ(toast->transform(), AffineTransform{});
    // This is 2.24 s after the call, or 1.99 s after the toast finished appearing, so it is still
    // shown.
    loop().advance(1.99);
    EXPECT_TRUE(isIn(*toast, *host));
    EXPECT_EQ(toast->alpha(), 1.0);
    loop().advance(0.02); // leaving now
    // Alpha reads 0 straight away, even though the toast stays in the host until the fade ends.
    EXPECT_EQ(toast->alpha(), 0.0);
    EXPECT_TRUE(isIn(*toast, *host));
    loop().advance(0.2);
    EXPECT_TRUE(isIn(*toast, *host));
    // The steps of 0.2 and 0.039 bring it to 2.249 s after appearing, just short of removal.
    loop().advance(0.039);
    EXPECT_TRUE(isIn(*toast, *host));
    loop().advance(0.002); // 2.25 s after it finished appearing
    EXPECT_FALSE(isIn(*toast, *host));
}

TEST_F(ToastTest, ShrinksOnItsBottomEdge)
{
    auto toast = showToast("Copied to clipboard!", *host);
    loop().advance(0.25);
    Rect full = toast->frame();
    View::performWithoutAnimation([&] { toast->collapse(); });
    Rect shrunk = toast->frame();
    // The bottom edge and the horizontal centre stay put while the height drops to 0.8 of the full
    // height.
    EXPECT_NEAR(shrunk.maxY(), full.maxY(), 1e-9);
    EXPECT_NEAR(shrunk.midX(), full.midX(), 1e-9);
    EXPECT_NEAR(shrunk.height(), 0.8 * full.height(), 1e-9);
    EXPECT_EQ(toast->alpha(), 0.0);
}

TEST_F(ToastTest, TwoToastsLiveIndependently)
{
    auto first = showToast("One", *host);
    loop().advance(1);
    auto second = showToast("Two", *host);
    // At 2.51 s the first toast, shown at 0, is past its 2.5 s life. The second toast is only 1.51
    // s old.
    loop().advance(1.51);
    EXPECT_FALSE(isIn(*first, *host));
    EXPECT_TRUE(isIn(*second, *host));
    loop().advance(1);
    EXPECT_FALSE(isIn(*second, *host));
}

} // namespace
} // namespace qm
