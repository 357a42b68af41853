#include "platform/views/BlurView.h"
#include "tests/platform/views/Probe.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

class BlurViewTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{200, 200}, 2);
    std::shared_ptr<View> stripe = std::make_shared<View>(Rect{0, 0, 100, 200});
    void SetUp() override
    {
        test::VirtualClockTest::SetUp();
        // Black on the left half, white on the right: a hard edge at x = 100.
        window->setBackgroundColor(Color::white());
        stripe->setBackgroundColor(Color::black());
        window->addSubview(stripe);
    }
};

TEST_F(BlurViewTest, ShowsABlurredCopyOfWhatLiesBeneath)
{
    auto blur = std::make_shared<BlurView>(BlurStyle::Regular, Rect{50, 50, 100, 100});
    window->addSubview(blur);
    Picture shot = test::renderWindow(*window);

    // Outside the blur view the edge stays hard.
    EXPECT_EQ(test::probe(shot, {98, 20}), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(test::probe(shot, {102, 20}), (Rgba8{255, 255, 255, 255}));

    // Inside, the edge is a gradient: both sides grey, darker on the black side, and the
    // far sides keep their colour under the wash.
    Rgba8 left = test::probe(shot, {96, 100}), right = test::probe(shot, {104, 100});
    EXPECT_GT(left.r, 30);
    EXPECT_LT(right.r, 225);
    EXPECT_LT(left.r, right.r);
    Rgba8 farLeft = test::probe(shot, {55, 100}), farRight = test::probe(shot, {145, 100});
    EXPECT_LT(farLeft.r, left.r);
    EXPECT_GT(farRight.r, right.r);
    EXPECT_EQ(farRight.a, 255);
    // The tint washes black toward white.
    Color t = BlurView::tint(BlurStyle::Regular);
    EXPECT_NEAR(farLeft.r, 255 * t.a, 25);

    // The prominent material washes more.
    blur->setStyle(BlurStyle::Prominent);
    shot = test::renderWindow(*window);
    EXPECT_GT(test::probe(shot, {55, 100}).r, farLeft.r + 20);
}

TEST_F(BlurViewTest, ContentDrawsSharpOnTopAndCornersAtTheWindowEdgeStayFilled)
{
    auto blur = std::make_shared<BlurView>(BlurStyle::Regular, Rect{0, 0, 200, 60});
    auto dot = std::make_shared<View>(Rect{95, 25, 10, 10});
    dot->setBackgroundColor(Color::rgb(1, 0, 0));
    blur->contentView()->addSubview(dot);
    window->addSubview(blur);
    Picture shot = test::renderWindow(*window);
    EXPECT_EQ(test::probe(shot, {100, 30}), (Rgba8{255, 0, 0, 255}));
    // The corners at the window's edge show the blur, not the unblurred backdrop or holes.
    Rgba8 corner = test::probe(shot, {0.5, 0.5});
    EXPECT_EQ(corner.a, 255);
    EXPECT_GT(corner.r, 20); // the wash, not plain black
    Rgba8 rightCorner = test::probe(shot, {199.5, 0.5});
    EXPECT_EQ(rightCorner.a, 255);
    EXPECT_GT(rightCorner.r, 200);
}

TEST_F(BlurViewTest, ReusesTheBlurWhileNothingBeneathChanges)
{
    auto blur = std::make_shared<BlurView>(BlurStyle::Regular, Rect{50, 50, 100, 100});
    auto above = std::make_shared<View>(Rect{0, 0, 20, 20});
    window->addSubview(blur);
    window->addSubview(above);
    test::renderWindow(*window);
    EXPECT_EQ(blur->blursComputed(), 1u);
    // A change elsewhere or above does not redo it.
    above->setBackgroundColor(Color::rgb(0, 1, 0));
    test::renderWindow(*window);
    EXPECT_EQ(blur->blursComputed(), 1u);

    // A change beneath does, and shows.
    stripe->setBackgroundColor(Color::rgb(0, 0, 1));
    Picture shot = test::renderWindow(*window);
    EXPECT_EQ(blur->blursComputed(), 2u);
    Rgba8 p = test::probe(shot, {55, 100});
    EXPECT_GT(p.b, p.r + 50);
}

} // namespace
} // namespace qm
