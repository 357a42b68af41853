/*
 * Tests that a NavigationController keeps a stack of screens, sends appearance calls in a fixed
 * order on push and pop, slides the views during animated changes, and refuses stacks it cannot
 * take. Each test starts with a as the root of a navigation controller, which is itself the
 * window's root. LoggingController screens append "name.call" entries to one shared CallLog, so
 * call order is checked by comparing whole logs. Animated changes run on the virtual clock, which
 * the tests move with loop().advance or run out with loop().runUntilIdle.
 */
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tests/platform/views/ScreensTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

using test::CallLog;
using test::LoggingController;

class NavigationTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        // The controller is built with a as its root before the window shows it.
        nav = std::make_shared<NavigationController>(a);
        window = std::make_shared<Window>(Size{300, 600}, 1);
        window->setRootViewController(nav);
        // Cleared so that each test's log starts after a has already appeared.
        log->clear();
    }
    // Reads the transform the layer presents at the current clock time, so positions in the middle
    // of a slide can be checked.
    double shownTx(ViewController& c)
    {
        return std::get<AffineTransform>(*c.view()->layer().presentationValue("transform")).tx;
    }
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<LoggingController> a = std::make_shared<LoggingController>("a", log);
    std::shared_ptr<LoggingController> b = std::make_shared<LoggingController>("b", log);
    std::shared_ptr<LoggingController> c = std::make_shared<LoggingController>("c", log);
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
};

TEST_F(NavigationTest, RootAppearsWithTheContainerAndChildrenKnowTheirNavigation)
{
    // The root appears as soon as the navigation controller becomes the window's root.
    EXPECT_EQ(a->appearance(), ViewController::Appearance::Appeared);
    EXPECT_EQ(a->navigationController(), nav.get());
    EXPECT_EQ(a->view()->superview(), nav->view().get());
    // b is not on any stack yet.
    EXPECT_EQ(b->navigationController(), nullptr);
    nav->pushViewController(b, false);
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(nav->popViewController(false), b);
    // Popping detaches b from the navigation controller.
    EXPECT_EQ(b->navigationController(), nullptr);
}

TEST_F(NavigationTest, PushAndPopCallLifecycleInOrderAnimatedOrNot)
{
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "immediate");
        auto pushed = std::make_shared<LoggingController>("b", log);
        log->clear();
        nav->pushViewController(pushed, animated);
        // These three calls happen at once; the did calls wait until the slide ends.
        CallLog before = {"b.load", "a.willDisappear", "b.willAppear"};
        if (animated) {
            EXPECT_EQ(*log, before);
            EXPECT_TRUE(nav->isTransitioning());
            // The old screen stays in the view tree until the slide finishes and is removed
            // afterwards.
            EXPECT_TRUE(a->view()->superview()); // both on screen during the slide
            loop().runUntilIdle();
        }
        EXPECT_EQ(*log, (CallLog{"b.load", "a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear"}));
        EXPECT_EQ(a->view()->superview(), nullptr);
        // The pushed view fills the 300x600 window.
        EXPECT_EQ(pushed->view()->frame(), (Rect{0, 0, 300, 600}));

        log->clear();
        EXPECT_EQ(nav->popViewController(animated), pushed);
        if (animated)
            loop().runUntilIdle();
        EXPECT_EQ(*log, (CallLog{"b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear"}));
        EXPECT_EQ(pushed->view()->superview(), nullptr);
        EXPECT_EQ(a->view()->superview(), nav->view().get());
        // After the pop the old screen's transform is back to identity, so it rests in its normal
        // place.
        EXPECT_EQ(a->view()->transform(), AffineTransform::identity());
    }
}

TEST_F(NavigationTest, PushSlidesInFromTheRightAndMovesTheOldScreenLeftByAThird)
{
    nav->pushViewController(b, true);
    // At half the duration the new screen is between 0 and 300, the window's width. The old screen
    // is between 0 and -100, which is a third of that width to the left.
    loop().advance(NavigationController::kTransitionDuration / 2);
    double newTx = shownTx(*b), oldTx = shownTx(*a);
    EXPECT_GT(newTx, 0.0);
    EXPECT_LT(newTx, 300.0);
    EXPECT_LT(oldTx, 0.0);
    EXPECT_GT(oldTx, -100.0);
    loop().advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(shownTx(*b), 0.0);

    nav->popViewController(true);
    loop().advance(0.001);
    // About 0.001 seconds into the pop, a starts from -100 and b from 0.
    EXPECT_NEAR(shownTx(*a), -100.0, 1.0); // comes back from a third to the left
    EXPECT_NEAR(shownTx(*b), 0.0, 1.0);
    loop().runUntilIdle();
    EXPECT_EQ(shownTx(*a), 0.0);
}

TEST_F(NavigationTest, ChangesDuringASlideWaitForItAndPopToRootSkipsTheMiddle)
{
    nav->pushViewController(b, true);
    // A push made during a slide is held until the slide ends, so the stack still has two screens.
    nav->pushViewController(c, true); // waits
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    loop().runUntilIdle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->topViewController(), c.get());

    log->clear();
    auto popped = nav->popToRootViewController(false);
    // The popped screens are returned in stack order, bottom to top.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
    // The middle screen was never shown, so it gets no calls.
    EXPECT_EQ(*log, (CallLog{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
    // The root is never popped: pop returns null and popToRoot returns an empty list.
    EXPECT_EQ(nav->popViewController(false), nullptr); // the root stays
    EXPECT_TRUE(nav->popToRootViewController(false).empty());
}

TEST_F(NavigationTest, SetViewControllersPushesANewTopAndRefusesBadLists)
{
    // Replacing the stack with a new top counts as a push. Only c appears, and b is left
    // Disappeared.
    nav->setViewControllers({a, b, c}, false);
    EXPECT_EQ(nav->topViewController(), c.get());
    EXPECT_EQ(b->appearance(), ViewController::Appearance::Disappeared);
    EXPECT_EQ(c->appearance(), ViewController::Appearance::Appeared);
    nav->setViewControllers({c, a}, false); // a was in the stack: a pop
    EXPECT_EQ(nav->topViewController(), a.get());
    // b has left the stack, so it no longer reports the navigation controller.
    EXPECT_EQ(b->navigationController(), nullptr);

    // Held in a local so that b stays the root of another stack for the rest of the test.
    auto other = std::make_shared<NavigationController>(b);
    // An empty list, a duplicate, a null entry and a screen owned by another stack are each
    // refused, leaving {c, a} unchanged.
    for (auto bad : std::vector<std::vector<std::shared_ptr<ViewController>>>{{}, {a, a}, {a, nullptr}, {b}}) {
        nav->setViewControllers(bad, false);
        EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{c, a}));
    }
    nav->pushViewController(b, false); // b belongs to the other stack
    EXPECT_EQ(nav->topViewController(), a.get());
}

TEST_F(NavigationTest, AStackBuiltOffScreenShowsItsTopWhenPresented)
{
    auto log2 = std::make_shared<CallLog>();
    auto first = std::make_shared<LoggingController>("first", log2);
    auto second = std::make_shared<LoggingController>("second", log2);
    auto modal = std::make_shared<NavigationController>(first);
    modal->pushViewController(second, true); // not on screen: no slide, no calls
    EXPECT_TRUE(log2->empty());
    a->present(modal, false);
    // Only the top screen is loaded and shown. first gets no calls because it is never visible.
    EXPECT_EQ(*log2, (CallLog{"second.load", "second.willAppear", "second.didAppear"}));
    // The presenting controller is the window's root navigation controller, not a, even though a
    // made the request.
    EXPECT_EQ(second->presentingViewController(), nav.get());
    EXPECT_EQ(nav->presentedViewController(), modal.get());
    EXPECT_EQ(a->presentedViewController(), modal.get());
    log2->clear();
    second->dismiss(false); // a child asks: the whole container goes
    EXPECT_EQ(*log2, (CallLog{"second.willDisappear", "second.didDisappear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(NavigationTest, APresentedStackCanBeReplacedByItsOwnTop)
{
    auto log2 = std::make_shared<CallLog>();
    auto first = std::make_shared<LoggingController>("first", log2);
    auto second = std::make_shared<LoggingController>("second", log2);
    auto modal = std::make_shared<NavigationController>(first);
    a->present(modal, false);
    modal->pushViewController(second, false);
    // Its screens are presented along with it; that does not make them someone else's.
    modal->setViewControllers({second}, false);
    EXPECT_EQ(modal->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{second}));
    // first was dropped from the stack, so it no longer reports the modal as its navigation
    // controller.
    EXPECT_EQ(first->navigationController(), nullptr);
    // A screen presented on its own is still refused.
    auto loose = std::make_shared<LoggingController>("loose", log2);
    // loose is presented by second but is not part of the modal's stack, so the list below that
    // includes it is refused.
    second->present(loose, false);
    modal->setViewControllers({second, loose}, false);
    // The refused list leaves the stack as it was.
    EXPECT_EQ(modal->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{second}));
}

} // namespace
} // namespace qm
