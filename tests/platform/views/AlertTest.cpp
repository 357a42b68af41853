/*
 * Unit tests of AlertController against a real Window whose root view controller presents each
 * alert. They cover handlers running once and only after dismissal, and Escape handling. They also
 * cover text fields and keyboard notifications, button placement for the cancel action, and
 * disabled actions. Run-loop idling lets presentations and dismissals finish between steps.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/AlertController.h"
#include "platform/views/KeyChord.h"
#include "platform/views/Keyboard.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

class AlertTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window = std::make_shared<Window>(Size{390, 844}, 1);
        // Each test starts with a fresh window and a plain root controller to present from.
        window->setRootViewController(root);
    }
    // The buttons of the alert in display order, by their titles.
    std::vector<std::pair<std::string, Rect>> buttons(AlertController& alert)
    {
        // Layout runs first so the frames read below are current.
        window->prepareFrame();
        std::vector<std::pair<std::string, Rect>> out;
        auto& subs = alert.panel()->subviews();
        for (auto& s : subs)
            if (!s->gestureRecognizers().empty())
                out.push_back({s->automationText(), s->frame()});
        return out;
    }
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Window> window;
};

TEST_F(AlertTest, ActionHandlerRunsOnceAfterTheAlertIsGone)
{
    auto alert = AlertController::make("Saved", "Image is saved to your destination");
    int ran = 0;
    bool goneWhenRun = false;
    auto ok = alert->addAction("OK", AlertAction::Style::Default, [&](AlertAction& a) {
        ran++;
        EXPECT_EQ(a.title(), "OK");
        // Both the presenter's link and the alert's window must be cleared by the time the handler
        // runs.
        goneWhenRun = root->presentedViewController() == nullptr && !alert->view()->window();
    });
    root->present(alert, true);
    loop().runUntilIdle();
    // Over the current screen: the presenter stays in the window beneath.
    EXPECT_EQ(root->view()->window(), window.get());
    EXPECT_EQ(alert->view()->window(), window.get());

    alert->performAction(*ok);
    alert->performAction(*ok); // a second tap while it closes does nothing
    // The handler waits for the dismissal to finish, so nothing has run yet.
    EXPECT_EQ(ran, 0);
    loop().runUntilIdle();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(goneWhenRun);
}

TEST_F(AlertTest, EscapeChoosesCancelOrTheOnlyActionAndNeverReachesTheScreenBelow)
{
    struct Case {
        std::vector<std::pair<std::string, AlertAction::Style>> actions;
        std::string chosen; // empty: the alert stays
    };
    const auto plain = AlertAction::Style::Default, cancel = AlertAction::Style::Cancel;
    // Escape picks the cancel action, or the sole action when there is one. With two plain actions
    // it picks nothing and the alert stays.
    const Case cases[] = {
        {{{"Save to Library", plain}, {"Save to...", plain}, {"Cancel", cancel}}, "Cancel"},
        {{{"OK", plain}}, "OK"},
        {{{"Try again", plain}, {"Edit Prompt", plain}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions.front().first);
        auto alert = AlertController::make("Title");
        std::string ran;
        for (const auto& [title, style] : c.actions)
            alert->addAction(title, style, [&ran, title](AlertAction&) { ran = title; });
        root->present(alert, false);
        loop().runUntilIdle();
        // Escape is consumed even when no action is chosen, so it never reaches the screen below.
        EXPECT_TRUE(window->dispatchKeyCommand(keyChord("Escape")));
        EXPECT_FALSE(window->dispatchKeyCommand(keyChord("Ctrl+C"))) << "only Escape is the alert's";
        loop().runUntilIdle();
        EXPECT_EQ(ran, c.chosen);
        EXPECT_EQ(root->presentedViewController() == nullptr, !c.chosen.empty());
        // A surviving alert is dismissed so the next case can present from the same root.
        if (root->presentedViewController()) {
            root->dismiss(false);
            loop().runUntilIdle();
        }
    }
}

TEST_F(AlertTest, TextFieldsTakeTheKeyboardAndTheirContentsReachTheHandler)
{
    std::vector<std::string> keyboard;
    auto record = [&](const Notification& n) { keyboard.push_back(n.name); };
    auto showToken = NotificationCenter::defaultCenter().addObserver(kKeyboardWillShow, record);
    auto hideToken = NotificationCenter::defaultCenter().addObserver(kKeyboardWillHide, record);

    auto alert = AlertController::make("Write a Feedback");
    alert->addTextField([](TextField& f) { f.setPlaceholder("Your message"); });
    alert->addTextField([](TextField& f) { f.setSecureTextEntry(true); });
    // The handler holds only a weak reference. A strong capture would form a cycle through the
    // alert's own action.
    std::weak_ptr<AlertController> weak = alert;
    std::string got, secret;
    bool keyboardDownWhenRun = false;
    alert->addAction("Send", AlertAction::Style::Default, [&, weak](AlertAction&) {
        auto a = weak.lock();
        ASSERT_TRUE(a);
        got = a->textFields()[0]->text();
        secret = a->textFields()[1]->text();
        keyboardDownWhenRun = !Keyboard::shared().isVisible();
    });
    root->present(alert, false);
    ASSERT_EQ(alert->textFields().size(), 2u);
    auto& fields = alert->textFields();
    // The first field has the keyboard as soon as the alert is up.
    EXPECT_TRUE(fields[0]->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), fields[0]);
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillShow}));
    EXPECT_EQ(fields[0]->automationText(), ""); // the placeholder is not content
    fields[0]->insertText("Great app");
    // Moving focus to the second field keeps the first field's text.
    ASSERT_TRUE(fields[1]->becomeFirstResponder());
    fields[1]->insertText("p\xC3\xA4ss");
    EXPECT_EQ(fields[1]->automationText(), "\u2022\u2022\u2022\u2022"); // bullets, never the characters

    alert->performAction(*alert->actions()[0]);
    alert.reset(); // the presenter's reference is the last one; the handler keeps it alive
    loop().runUntilIdle();
    EXPECT_EQ(got, "Great app");
    EXPECT_EQ(secret, "p\xC3\xA4ss");
    EXPECT_TRUE(keyboardDownWhenRun);
    // Sending the alert hides the keyboard and leaves no first responder.
    EXPECT_EQ(keyboard.back(), kKeyboardWillHide);
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(AlertTest, CancelActionRunsItsHandlerAndSitsWhereExpected)
{
    auto two = AlertController::make("Access Permission Required", "Please change the photo access permission");
    std::vector<std::string> ran;
    two->addAction("Change Permission", AlertAction::Style::Default, [&](AlertAction&) { ran.push_back("change"); });
    two->addAction("Cancel", AlertAction::Style::Cancel, [&](AlertAction&) { ran.push_back("cancel"); });
    // A second Cancel-style action is refused with a null result.
    EXPECT_EQ(two->addAction("Cancel again", AlertAction::Style::Cancel), nullptr); // one cancel only
    root->present(two, false);
    auto b = buttons(*two);
    ASSERT_EQ(b.size(), 2u);
    // With two buttons, cancel sits on the left of the same row.
    EXPECT_EQ(b[0].first, "Cancel"); // side by side, cancel on the left
    EXPECT_LT(b[0].second.origin.x, b[1].second.origin.x);
    EXPECT_EQ(b[0].second.origin.y, b[1].second.origin.y);
    two->performAction(*two->actions()[1]);
    loop().runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel"}));

    auto three = AlertController::make("Save Image");
    three->addAction("Cancel", AlertAction::Style::Cancel);
    three->addAction("Save to Library");
    three->addAction("Delete", AlertAction::Style::Destructive);
    root->present(three, false);
    b = buttons(*three);
    ASSERT_EQ(b.size(), 3u);
    // With three or more buttons they stack full panel width, with cancel moved to the bottom
    // whatever its insertion order.
    EXPECT_EQ(b[0].first, "Save to Library"); // stacked, cancel at the bottom
    EXPECT_EQ(b[2].first, "Cancel");
    EXPECT_LT(b[0].second.origin.y, b[1].second.origin.y);
    EXPECT_LT(b[1].second.origin.y, b[2].second.origin.y);
    EXPECT_EQ(b[0].second.size.width, AlertController::kPanelWidth);
}

TEST_F(AlertTest, DisabledActionsAndTouchesOutsideThePanelDoNothing)
{
    auto alert = AlertController::make("Title", "Message");
    int ran = 0;
    auto off = alert->addAction("Off", AlertAction::Style::Default, [&](AlertAction&) { ran++; });
    // A disabled action keeps the alert up and its handler from running.
    off->setEnabled(false);
    root->present(alert, false);
    alert->performAction(*off);
    loop().runUntilIdle();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(root->presentedViewController(), alert.get());
    window->prepareFrame();
    // The backdrop takes the touch: nothing beneath is pressed.
    auto hit = window->hitTest({5, 5}, nullptr);
    EXPECT_EQ(hit, alert->view());
    Rect panel = alert->panel()->frame();
    // The panel is centred horizontally: half of the 390-point window width is 195.
    EXPECT_NEAR(panel.origin.x + panel.size.width / 2, 195, 1e-9);
    EXPECT_GT(panel.size.height, AlertController::kButtonHeight);
}

} // namespace
} // namespace qm
