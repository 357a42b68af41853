/*
 * Drives an alert end to end through the automation protocol, sending JSON commands through a
 * DriverSession bound to a headless window. AskingScreen presents an alert when its button is
 * tapped. The test finds that button by restoration identifier, taps its centre and waits for
 * idle. It then checks that the alert's title and message appear in the view tree. Finally it taps
 * OK and confirms the handler ran and the alert is gone.
 */
#include "platform/automation/AutomationDriver.h"
#include "support/DriverSession.h"
#include "platform/views/AlertController.h"
#include "platform/views/Gestures.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"

#include <sstream>

namespace qm {
namespace {


// A screen with one button that asks for confirmation in an alert.
class AskingScreen : public ViewController {
public:
    // Titles of the actions run, in order, for the test to compare.
    std::vector<std::string> chosen;

protected:
    void viewDidLoad() override
    {
        auto button = std::make_shared<View>(Rect{20, 100, 100, 44});
        button->setRestorationIdentifier("ask");
        button->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
            // Reacting only to the Ended state presents one alert per finished tap.
            if (g.state() != GestureRecognizer::State::Ended)
                return;
            auto alert = AlertController::make("Saved", "Image is saved to your destination");
            alert->addAction("OK", AlertAction::Style::Default, [this](AlertAction& a) { chosen.push_back(a.title()); });
            present(alert, true);
        }));
        view()->addSubview(button);
    }
};

// Depth-first search for a node whose "text" field equals the given text. A node without "text"
// compares as an empty string.
bool treeHasText(const Json& node, const std::string& text)
{
    if (node.value("text", "") == text)
        return true;
    for (auto& c : node["children"])
        if (treeHasText(c, text))
            return true;
    return false;
}

class AlertAutomationTest : public test::VirtualClockTest {
protected:
    HeadlessWindowHost host{{390, 844}, 1};
    test::DriverSession session{host};

    Json send(const Json& cmd) { return session.send(cmd); }
    // Frames come as [x, y, width, height]. A frame of [20, 100, 100, 44] gives the point (70,
    // 122).
    Json center(const Json& frame) { return {{"x", frame[0].get<double>() + frame[2].get<double>() / 2},
                                              {"y", frame[1].get<double>() + frame[3].get<double>() / 2}}; }
};

TEST_F(AlertAutomationTest, AlertTextsAppearInTheTreeAndTappingOkClosesIt)
{
    auto screen = std::make_shared<AskingScreen>();
    host.window().setRootViewController(screen);

    Json ask = send({{"cmd", "find"}, {"restorationIdentifier", "ask"}});
    ASSERT_EQ(ask["frames"].size(), 1u);
    Json tap = center(ask["frames"][0]);
    tap["cmd"] = "tap";
    EXPECT_EQ(send(tap)["ok"], true);
    // The idle command lets the presentation finish before the tree is read.
    EXPECT_EQ(send({{"cmd", "idle"}})["ok"], true);

    Json tree = send({{"cmd", "tree"}});
    EXPECT_TRUE(treeHasText(tree["root"], "Saved"));
    EXPECT_TRUE(treeHasText(tree["root"], "Image is saved to your destination"));
    Json ok = send({{"cmd", "find"}, {"text", "OK"}});
    ASSERT_EQ(ok["frames"].size(), 1u);

    Json tapOk = center(ok["frames"][0]);
    tapOk["cmd"] = "tap";
    EXPECT_EQ(send(tapOk)["ok"], true);
    EXPECT_EQ(send({{"cmd", "idle"}})["ok"], true);
    EXPECT_EQ(screen->chosen, (std::vector<std::string>{"OK"}));
    // Once dismissed, the alert's title no longer matches any view.
    EXPECT_EQ(send({{"cmd", "find"}, {"text", "Saved"}})["frames"].size(), 0u);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

} // namespace
} // namespace qm
