/*
 * Tests how a ViewController presents another screen over itself and dismisses it. The tests cover
 * the order of appearance calls and completions, the slide on the virtual clock, which views stay
 * in the window for each presentation style, and the requests that are refused. Each test starts
 * with root as the window's root view controller and a cleared shared CallLog, into which
 * LoggingController screens write "name.call" entries. Animated presentations start at once and
 * finish when loop().advance or loop().runUntilIdle moves the clock past
 * ViewController::kPresentDuration.
 */
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/platform/views/ScreensTestSupport.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

using test::CallLog;
using test::LoggingController;

// Checks isViewLoaded first, so a screen whose view never loaded counts as not in the window.
bool inWindow(ViewController& c, Window& w) { return c.isViewLoaded() && c.view()->window() == &w; }

class PresentationTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window = std::make_shared<Window>(Size{390, 844}, 1);
        // root appears here; the log is cleared next so that each test sees only its own calls.
        window->setRootViewController(root);
        log->clear();
    }
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<LoggingController> root = std::make_shared<LoggingController>("root", log);
    std::shared_ptr<LoggingController> page = std::make_shared<LoggingController>("page", log);
    std::shared_ptr<Window> window;
};

TEST_F(PresentationTest, RootScreenAppearsWhenSetOnTheWindow)
{
    auto log2 = std::make_shared<CallLog>();
    auto other = std::make_shared<LoggingController>("other", log2);
    // Replacing the root makes the old root disappear and the new one load and appear, each
    // recorded in its own log.
    window->setRootViewController(other);
    EXPECT_EQ(*log, (CallLog{"root.willDisappear", "root.didDisappear"}));
    EXPECT_EQ(*log2, (CallLog{"other.load", "other.willAppear", "other.didAppear"}));
    EXPECT_FALSE(inWindow(*root, *window));
    EXPECT_TRUE(inWindow(*other, *window));
}

TEST_F(PresentationTest, LifecycleOrderOfPresentAndDismissAnimatedOrNot)
{
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "immediate");
        auto shown = std::make_shared<LoggingController>("page", log);
        log->clear();
        int presentedDone = 0;
        root->present(shown, animated, [&] {
            presentedDone++;
            log->push_back("presentCompletion");
        });
        // The load and the will calls come at once. The did calls and the completion come after
        // the slide, with the completion last.
        CallLog expectedBefore = {"page.load", "root.willDisappear", "page.willAppear"};
        CallLog expectedAll = expectedBefore;
        expectedAll.insert(expectedAll.end(), {"root.didDisappear", "page.didAppear", "presentCompletion"});
        if (animated) {
            EXPECT_EQ(*log, expectedBefore);
            EXPECT_TRUE(shown->isBeingPresented());
            // Slides up from the bottom: half way it is below its final place.
            loop().advance(ViewController::kPresentDuration / 2);
            auto t = std::get<AffineTransform>(*shown->view()->layer().presentationValue("transform"));
            // Half way through, the offset is positive and below 844, the window height, so the
            // view is still rising from below.
            EXPECT_GT(t.ty, 0.0);
            EXPECT_LT(t.ty, 844.0);
            EXPECT_EQ(presentedDone, 0);
            loop().runUntilIdle();
        }
        EXPECT_EQ(*log, expectedAll);
        EXPECT_EQ(presentedDone, 1);
        // Once the presentation finishes, each side knows the other.
        EXPECT_EQ(root->presentedViewController(), shown.get());
        EXPECT_EQ(shown->presentingViewController(), root.get());

        log->clear();
        int dismissed = 0;
        shown->dismiss(animated, [&] {
            dismissed++;
            log->push_back("dismissCompletion");
        });
        CallLog dismissBefore = {"page.willDisappear", "root.willAppear"};
        CallLog dismissAll = dismissBefore;
        dismissAll.insert(dismissAll.end(), {"page.didDisappear", "root.didAppear", "dismissCompletion"});
        if (animated) {
            EXPECT_EQ(*log, dismissBefore);
            EXPECT_TRUE(shown->isBeingDismissed());
            EXPECT_EQ(dismissed, 0);
            loop().runUntilIdle();
        }
        EXPECT_EQ(*log, dismissAll);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // Both links are cleared after the dismissal.
        EXPECT_EQ(shown->presentingViewController(), nullptr);
        EXPECT_FALSE(inWindow(*shown, *window));
        loop().runUntilIdle();
        // Running the loop again shows that the completion is not repeated.
        EXPECT_EQ(dismissed, 1);
    }
}

TEST_F(PresentationTest, FullScreenRemovesWhatIsBelowOnceShownOverContextKeepsIt)
{
    // presenterStaysAfter says whether the presenter's view is still in the window once the slide
    // ends. presenterGetsCalls says whether the presenter receives willDisappear. FullScreen
    // removes the presenter and calls it; OverCurrentContext leaves it in place and calls nothing
    // on it.
    struct Case {
        PresentationStyle style;
        bool presenterStaysAfter;
        bool presenterGetsCalls;
    } cases[] = {{PresentationStyle::FullScreen, false, true}, {PresentationStyle::OverCurrentContext, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        auto shown = std::make_shared<LoggingController>("page", log);
        shown->setModalPresentationStyle(c.style);
        log->clear();
        root->present(shown, true);
        EXPECT_TRUE(inWindow(*root, *window)); // visible while it slides in
        loop().runUntilIdle();
        EXPECT_EQ(inWindow(*root, *window), c.presenterStaysAfter);
        EXPECT_TRUE(inWindow(*shown, *window));
        bool rootCalled = std::find(log->begin(), log->end(), "root.willDisappear") != log->end();
        EXPECT_EQ(rootCalled, c.presenterGetsCalls);

        shown->dismiss(true);
        EXPECT_TRUE(inWindow(*root, *window)); // back beneath while it slides away
        // During the dismissal both views are in the window, with the presenter's view first so
        // that it lies beneath.
        ASSERT_EQ(window->subviews().size(), 2u);
        EXPECT_EQ(window->subviews()[0], root->view());
        loop().runUntilIdle();
        EXPECT_TRUE(inWindow(*root, *window));
        EXPECT_FALSE(inWindow(*shown, *window));
    }
}

// A screen that keeps its own bookkeeping when anything it presented goes away.
class OverridingController : public LoggingController {
public:
    using LoggingController::LoggingController;
    // Counts calls to this screen's own dismiss, whether the call comes from the test or from a
    // screen it presented.
    int overrideCalls = 0;
    void dismiss(bool animated, std::function<void()> completion) override
    {
        overrideCalls++;
        log_->push_back(name_ + ".dismissOverride");
        // The base dismiss does the actual work and runs the completion.
        ViewController::dismiss(animated, std::move(completion));
    }
};

TEST_F(PresentationTest, DismissFromThePresentedScreenGoesThroughThePresentersOverride)
{
    auto presenter = std::make_shared<OverridingController>("presenter", log);
    window->setRootViewController(presenter);
    auto child = std::make_shared<OverridingController>("child", log);
    presenter->present(child, false);
    log->clear();
    int done = 0;
    child->dismiss(false, [&] { done++; });
    EXPECT_EQ(child->overrideCalls, 1);
    // The child's override runs first and the presenter's second, so the base dismiss passes a
    // presented screen's request on to its presenter through the virtual call.
    EXPECT_EQ(presenter->overrideCalls, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ((*log)[0], "child.dismissOverride");
    EXPECT_EQ((*log)[1], "presenter.dismissOverride");
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, DismissAskedTwiceOrDuringTheSlideInRunsEachCompletionOnceAfterwards)
{
    root->present(page, true);
    int first = 0, second = 0;
    page->dismiss(true, [&] { first++; }); // still sliding in: waits for it
    EXPECT_TRUE(page->isBeingPresented());
    // Just past the slide-in, the held dismissal starts on its own.
    loop().advance(ViewController::kPresentDuration + 0.01);
    EXPECT_TRUE(page->isBeingDismissed());
    // A second dismiss during the dismissal starts nothing new; its completion still runs once,
    // when that dismissal ends.
    page->dismiss(true, [&] { second++; });
    EXPECT_EQ(first + second, 0);
    loop().runUntilIdle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Nothing left to dismiss: the completion still runs.
    int third = 0;
    root->dismiss(true, [&] { third++; });
    // The completion runs without the loop being run, because there is nothing to dismiss.
    EXPECT_EQ(third, 1);
}

TEST_F(PresentationTest, RefusedPresentationsChangeNothing)
{
    root->present(page, false);
    auto extra = std::make_shared<LoggingController>("extra", log);
    int called = 0;
    root->present(extra, false, [&] { called++; }); // root already presents
    EXPECT_EQ(root->presentedViewController(), page.get());
    auto offscreen = std::make_shared<LoggingController>("off", log);
    offscreen->present(extra, false, [&] { called++; }); // not in a window
    page->present(page, false, [&] { called++; });        // itself
    // None of the refused requests runs its completion.
    EXPECT_EQ(called, 0);
    EXPECT_EQ(extra->presentingViewController(), nullptr);
    // extra was never shown, so its view was never loaded.
    EXPECT_FALSE(extra->isViewLoaded());
}

TEST_F(PresentationTest, DismissingAScreenTakesAwayWhatItPresents)
{
    auto top = std::make_shared<LoggingController>("top", log);
    root->present(page, false);
    page->present(top, false);
    // page's view leaves the window once top covers it.
    EXPECT_FALSE(inWindow(*page, *window));
    // Dismissing from root takes page and top away together.
    root->dismiss(true);
    loop().runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_FALSE(inWindow(*top, *window));
    EXPECT_FALSE(inWindow(*page, *window));
    EXPECT_TRUE(inWindow(*root, *window));
    // Only root's view is left in the window.
    EXPECT_EQ(window->subviews().size(), 1u);
    // top ends Disappeared even though it left along with page.
    EXPECT_EQ(top->appearance(), ViewController::Appearance::Disappeared);
    EXPECT_EQ(root->appearance(), ViewController::Appearance::Appeared);
}

TEST_F(PresentationTest, PresentedViewsFollowTheWindowSize)
{
    root->present(page, false);
    window->setSize({500, 600});
    window->prepareFrame();
    // The presented view takes the new window size at the next frame preparation.
    EXPECT_EQ(page->view()->frame(), (Rect{0, 0, 500, 600}));
}

} // namespace
} // namespace qm
