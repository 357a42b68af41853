// Escape sends the front page away along its own slide out, and answers the front alert
// with its cancel action; what lies below stays.

#include "compose/pages/DiscoverShortcuts.h"
#include "platform/views/AlertController.h"
#include "platform/views/KeyChord.h"
#include "tests/compose/pages/PageFixture.h"

namespace qm {
namespace {

// Fixture whose helpers press Escape on the host and build alerts whose actions log their own
// titles into `ran`, so a test can see which action, if any, Escape triggered.
class PageEscapeTest : public test::PageFixture {
protected:
    // Sends one Escape key and settles once with no time passing, returning whether something took
    // the key; any slide it starts still needs its own settle to finish.
    bool escape()
    {
        const bool handled = host->onKey("Escape");
        settle();
        return handled;
    }
    // Cancel, when asked for, is added before Delete, so without it Delete is the only action and
    // heads the actions list.
    std::shared_ptr<AlertController> alert(bool withCancel)
    {
        auto a = AlertController::make("Delete the picture?", "It leaves the history for good.");
        if (withCancel)
            a->addAction("Cancel", AlertAction::Style::Cancel, [this](AlertAction&) { ran.push_back("Cancel"); });
        a->addAction("Delete", AlertAction::Style::Destructive, [this](AlertAction&) { ran.push_back("Delete"); });
        return a;
    }
    // Titles of the alert actions that ran, in order; each case clears it first.
    std::vector<std::string> ran;
};

TEST_F(PageEscapeTest, EscapeSlidesTheFrontPageOutAndLeavesThePageBelow)
{
    auto below = std::make_shared<DiscoverShortcuts>();
    auto front = std::make_shared<DiscoverShortcuts>();
    open(below);
    open(front, below.get());

    EXPECT_TRUE(escape());
    EXPECT_TRUE(front->isClosing());
    EXPECT_FALSE(below->isClosing());
    // It slides: still there half-way, with its box on the way down.
    settle(DiscoverPopPage::kSlideDuration / 2);
    EXPECT_TRUE(front->view()->window());
    EXPECT_LT(front->alignBottom()->value(), 0);
    EXPECT_TRUE(escape()) << "a second press during the slide is still the front page's";
    EXPECT_FALSE(below->isClosing());
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_FALSE(isShown(*front));
    EXPECT_TRUE(isShown(*below));

    EXPECT_TRUE(escape());
    // Allows a small margin past the full slide so the last page is surely gone before the final
    // press.
    settle(DiscoverPopPage::kSlideDuration + 0.1);
    EXPECT_FALSE(isShown(*below));
    EXPECT_FALSE(escape()) << "the plain screen has nothing to close";
}

TEST_F(PageEscapeTest, EscapeOnAnAlertRunsItsCancelActionOrNothing)
{
    struct Case {
        bool withCancel;
        std::vector<std::string> ran;
        bool alertStays;
    };
    // With a Cancel action, Escape runs Cancel and takes the alert down; without one, nothing runs
    // and the alert stays up.
    for (const Case& c : {Case{true, {"Cancel"}, false}, Case{false, {}, true}}) {
        SCOPED_TRACE(c.withCancel);
        ran.clear();
        auto page = std::make_shared<DiscoverShortcuts>();
        open(page);
        auto a = alert(c.withCancel);
        page->present(a, true);
        settle(1);
        ASSERT_TRUE(isShown(*a));

        EXPECT_TRUE(escape()) << "the alert takes Escape either way";
        settle(1);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(isShown(*a), c.alertStays);
        EXPECT_FALSE(page->isClosing()) << "the page under the alert stays";
        // The alert that stayed is closed by running its first action, Delete here, so the next
        // case starts clear; this logs to `ran` only after the check above.
        if (c.alertStays)
            a->performAction(*a->actions().front());
        settle(1);
        // Closes the page without animation, so the next case presents over an empty root
        // controller.
        page->dismiss(false);
        settle(1);
    }
}

} // namespace
} // namespace qm
