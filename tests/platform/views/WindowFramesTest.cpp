#include "platform/animation/Animation.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace qm {
namespace {

// A frame is drawn only when something the window shows changes: animations and
// changes off-screen, under hidden views or clipped away by a scroll view cost none.
class WindowFramesTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{200, 300}, 1);
        page = std::make_shared<ScrollView>(Rect{0, 0, 200, 300});
        page->setContentSize({200, 3000});
        host->window().addSubview(page);
    }

    // A 20 x 20 view at `at` on the page, turning for ever.
    std::shared_ptr<View> spinner(Point at)
    {
        auto v = std::make_shared<View>(Rect{at.x, at.y, 20, 20});
        v->setBackgroundColor(Color::rgb(1, 0.5, 0));
        auto spin = std::make_shared<BasicAnimation>("transform.rotation.z");
        spin->fromValue = 0.0;
        spin->toValue = 2 * M_PI;
        spin->duration = 1.2;
        spin->repeatCount = Animation::kEndless;
        v->layer().addAnimation(spin, "spin");
        page->addSubview(v);
        return v;
    }

    // Frames drawn while the clock runs `seconds` in frame-sized steps, as the loop does.
    uint64_t framesOver(double seconds)
    {
        const uint64_t before = host->framesDrawn();
        for (double t = 0; t < seconds; t += WindowHost::kFrameInterval) {
            loop().advance(WindowHost::kFrameInterval);
            host->drawIfNeeded();
        }
        return host->framesDrawn() - before;
    }

    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<ScrollView> page;
};

TEST_F(WindowFramesTest, AnimationsOutOfSightDrawNothing)
{
    auto below = spinner({50, 2000});          // far below the visible part of the page
    auto hidden = spinner({50, 50});
    hidden->setHidden(true);
    auto clear = spinner({100, 50});
    clear->setAlpha(0);
    auto covered = std::make_shared<View>(Rect{0, 100, 40, 40});
    covered->setClipsToBounds(true);
    page->addSubview(covered);
    auto clipped = spinner({60, 0});            // inside `covered` but outside its bounds
    covered->addSubview(clipped);
    EXPECT_TRUE(Layer::anyAnimationMoving());
    EXPECT_TRUE(host->drawIfNeeded());          // the first frame
    EXPECT_FALSE(host->window().visibleAnimationMoving());
    EXPECT_EQ(framesOver(2), 0u);

    // The same spinner where it can be seen draws every frame.
    auto shown = spinner({50, 150});
    EXPECT_TRUE(host->window().visibleAnimationMoving());
    EXPECT_GE(framesOver(1), 59u);
    shown->removeFromSuperview();
    EXPECT_EQ(framesOver(0.1), 1u) << "once more, without it";
    EXPECT_EQ(framesOver(1), 0u);
}

TEST_F(WindowFramesTest, ScrollingAnAnimationIntoSightStartsFramesAndOutStopsThem)
{
    spinner({50, 1000});
    host->drawIfNeeded();
    EXPECT_EQ(framesOver(0.5), 0u);
    page->setContentOffset({0, 900});
    EXPECT_GE(framesOver(0.5), 29u);
    page->setContentOffset({0, 0});
    EXPECT_EQ(framesOver(0.5), 1u) << "the frame without it";
}

TEST_F(WindowFramesTest, AnAnimationMovingIntoSightIsDrawnFromWhenItEnters)
{
    auto v = std::make_shared<View>(Rect{50, 600, 20, 20}); // below the window, on the page
    v->setBackgroundColor(Color::white());
    page->addSubview(v);
    host->drawIfNeeded();
    View::animate(1.0, [&] { v->setCenter({60, 110}); });
    // It covers the first 3/5 of its way below the window, past the middle of its time.
    EXPECT_EQ(framesOver(0.3), 0u);
    EXPECT_GT(framesOver(0.7), 20u);
    EXPECT_LE(framesOver(0.2), 2u) << "its last place, then nothing";
    EXPECT_EQ(framesOver(0.5), 0u);
}

TEST_F(WindowFramesTest, ChangesOutOfSightDrawNothingAndLeavingSightDrawsOnce)
{
    auto far = std::make_shared<View>(Rect{0, 2000, 50, 50});
    page->addSubview(far);
    auto near = std::make_shared<View>(Rect{0, 0, 50, 50});
    page->addSubview(near);
    host->drawIfNeeded();
    // A timer that keeps changing a view nobody sees, as a self-running animation does.
    for (int i = 0; i < 10; ++i) {
        far->setBackgroundColor(Color::rgb(i / 10.0, 0, 0));
        auto dot = std::make_shared<View>(Rect{double(i), 10, 2, 2});
        far->addSubview(dot);
        EXPECT_EQ(framesOver(0.1), 0u) << i;
        dot->removeFromSuperview();
    }
    near->setBackgroundColor(Color::white());
    EXPECT_EQ(framesOver(0.1), 1u);
    near->setCenter({25, 2500}); // out of sight: its old place must be drawn over once
    EXPECT_EQ(framesOver(0.1), 1u);
    near->setBackgroundColor(Color::black());
    EXPECT_EQ(framesOver(0.1), 0u);
}

TEST_F(WindowFramesTest, TheLoopStillTurnsWhileAnyAnimationMovesSoItCanEnterSight)
{
    spinner({50, 2000});
    host->drawIfNeeded();
    int turns = 0;
    auto id = loop().addObserver([&]() -> std::optional<double> {
        turns++;
        return std::nullopt;
    });
    loop().advance(0.5);
    loop().removeObserver(id);
    EXPECT_GE(turns, 29);
    EXPECT_EQ(host->framesDrawn(), 1u);
}

} // namespace
} // namespace qm
