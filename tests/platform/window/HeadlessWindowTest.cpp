/*
 * Drives a window host with no display on the virtual clock. It checks that drawing happens only
 * after a change and that frames are requested only while an animation runs. It checks that
 * pointer input acts as one finger, where holding still is a long press and pinchAt feeds a pinch.
 * It checks that regaining focus after a loss reports becoming active once, and that the
 * pasteboard keeps text without a display.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/Gestures.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/Pasteboard.h"
#include "platform/window/SystemServices.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

class HeadlessWindowTest : public test::VirtualClockTest {};

TEST_F(HeadlessWindowTest, DrawsOnlyWhenSomethingChangedAndAsksForFramesOnlyWhileAnimating)
{
    HeadlessWindowHost host({100, 100}, 1);
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    host.window().addSubview(v);
    // Adding the subview is the pending change; the first draw consumes it, and nothing new
    // happens before the second draw or after time passes.
    EXPECT_TRUE(host.drawIfNeeded());
    EXPECT_FALSE(host.drawIfNeeded());
    loop().advance(5);
    EXPECT_FALSE(host.drawIfNeeded());
    EXPECT_EQ(host.framesDrawn(), 1u);

    int turns = 0;
    // Counts loop turns, so the test can see how often the window asked to be woken.
    loop().addObserver([&]() -> std::optional<double> { turns++; return std::nullopt; });
    View::animate(0.5, [&] { v->setCenter({50, 50}); });
    loop().advance(0.5);
    // The window asked for a frame every 1/60 s while the animation ran.
    EXPECT_GE(turns, 29);
    turns = 0;
    loop().advance(2);
    // Two seconds after the animation, at most a couple of stray turns are allowed.
    EXPECT_LE(turns, 2); // idle again: no frames requested
    EXPECT_TRUE(host.drawIfNeeded());
    EXPECT_FALSE(host.drawIfNeeded());
}

TEST_F(HeadlessWindowTest, MouseIsOneFingerAndHoldingStillIsALongPress)
{
    HeadlessWindowHost host({200, 200}, 1);
    auto v = std::make_shared<View>(Rect{0, 0, 200, 200});
    host.window().addSubview(v);
    std::vector<GestureRecognizer::State> states;
    v->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) { states.push_back(g.state()); }));
    host.pointerDown({50, 50});
    loop().advance(0.6);
    host.pointerUp({50, 50});
    EXPECT_EQ(states, (std::vector<GestureRecognizer::State>{GestureRecognizer::State::Began, GestureRecognizer::State::Ended}));

    double scale = 0;
    v->addGestureRecognizer(std::make_shared<PinchGestureRecognizer>([&](GestureRecognizer& g) {
        scale = static_cast<PinchGestureRecognizer&>(g).scale;
    }));
    host.pinchAt({100, 100}, 1.5);
    EXPECT_NEAR(scale, 1.5, 1e-9);
}

TEST_F(HeadlessWindowTest, RegainingFocusAfterLosingItReportsBecomingActive)
{
    HeadlessWindowHost host({100, 100}, 1);
    int active = 0, posted = 0;
    host.onBecomeActive = [&] { active++; };
    auto token = NotificationCenter::defaultCenter().addObserver(kAppDidBecomeActive,
                                                                 [&](const Notification&) { posted++; });
    host.focusChanged(true); // never lost: nothing to report
    EXPECT_EQ(active, 0);
    EXPECT_EQ(posted, 0);
    // A touch is down when focus goes, so losing focus must lift it.
    host.pointerDown({5, 5});
    host.focusChanged(false);
    EXPECT_EQ(host.window().touchDispatcher().activeTouchCount(), 0u); // fingers lifted
    host.focusChanged(true);
    // A repeated gain with no loss in between adds nothing, so both counters stay at one.
    host.focusChanged(true);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(posted, 1);
}

TEST_F(HeadlessWindowTest, PasteboardKeepsTextInMemoryWithoutADisplay)
{
    SystemServices::shared().pasteboard()->setString("prompt");
    EXPECT_EQ(SystemServices::shared().pasteboard()->string(), std::optional<std::string>("prompt"));
}

} // namespace
} // namespace qm
