/*
 * Tests the automation driver through a DriverSession on a headless 200 by 200 window. Each
 * command is a JSON object sent as one line, and each answer is a JSON object carrying ok plus an
 * error or results. Gestures play out on the virtual clock and find searches the visible views.
 * Other commands reach the host's hooks, the notification centre, user defaults and the faked
 * system services. Tests that install fakes call SystemServices::shared().reset() at the end,
 * because those services are shared beyond one test.
 */
#include "platform/automation/AutomationDriver.h"
#include "support/DriverSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Picture.h"
#include "platform/window/PicturePicker.h"
#include "platform/window/SystemServices.h"
#include "platform/views/Gestures.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"

#include <sstream>

namespace qm {
namespace {


class AutomationDriverTest : public test::VirtualClockTest {
protected:
    // The 200 by 200 size is what puts a view at x 500 off screen.
    HeadlessWindowHost host{{200, 200}, 1};
    test::DriverSession session{host};
    AutomationDriver& driver = session.driver;

    Json send(const Json& cmd) { return session.send(cmd); }
};

TEST_F(AutomationDriverTest, LongPressAdvancesTheVirtualClockByItsSeconds)
{
    auto v = std::make_shared<View>(Rect{0, 0, 200, 200});
    host.window().addSubview(v);
    int began = 0;
    v->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) {
        began += g.state() == GestureRecognizer::State::Began;
    }));
    double t0 = loop().now();
    // The long press is held for 0.7 s of virtual time, so the clock moves by exactly that much
    // and the recognizer sees Began once.
    EXPECT_EQ(send({{"cmd", "longPress"}, {"x", 10}, {"y", 10}, {"seconds", 0.7}})["ok"], true);
    EXPECT_NEAR(loop().now() - t0, 0.7, 1e-9);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(send({{"cmd", "tap"}, {"x", 10}, {"y", 10}})["ok"], true);
    EXPECT_EQ(began, 1); // a tap is no long press
}

TEST_F(AutomationDriverTest, FindReportsOnlyVisibleMatches)
{
    auto a = std::make_shared<View>(Rect{10, 10, 20, 20});
    a->setRestorationIdentifier("x");
    auto hiddenParent = std::make_shared<View>(Rect{0, 0, 100, 100});
    hiddenParent->setAlpha(0);
    auto b = std::make_shared<View>(Rect{0, 0, 5, 5});
    b->setRestorationIdentifier("x");
    hiddenParent->addSubview(b);
    auto offscreen = std::make_shared<View>(Rect{500, 0, 5, 5});
    offscreen->setRestorationIdentifier("x");
    host.window().addSubview(a);
    host.window().addSubview(hiddenParent);
    host.window().addSubview(offscreen);
    Json found = send({{"cmd", "find"}, {"restorationIdentifier", "x"}});
    // Only a is reported. b sits under a parent with alpha 0, and offscreen starts at x 500,
    // outside the window. Frames come back as x, y, width, height.
    EXPECT_EQ(found["frames"], Json::array({Json::array({10.0, 10.0, 20.0, 20.0})}));
    // Criteria combine, so a matching class with a non-matching identifier gives no frames.
    EXPECT_EQ(send({{"cmd", "find"}, {"class", "View"}, {"restorationIdentifier", "none"}})["frames"].size(), 0u);
}

TEST_F(AutomationDriverTest, BadInputAndMissingPiecesAnswerErrors)
{
    // Each raw line must answer ok false with exactly this error text. type and drop answer not
    // available because no host hooks are set in this test.
    struct Case {
        std::string line;
        std::string error;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"x":1})", "missing cmd"},
        {R"({"cmd":"drag","from":[1]})", "drag needs from and to"},
        {R"({"cmd":"pinch","center":[1,1],"scale":-1})", "pinch needs center and a positive scale"},
        {R"({"cmd":"type","text":"a"})", "not available"},
        {R"({"cmd":"key","key":"Ctrl+Hyper+Q"})", "unknown key: Ctrl+Hyper+Q"},
        {R"({"cmd":"key"})", "key needs key"},
        {R"({"cmd":"drop"})", "drop needs path"},
        {R"({"cmd":"drop","path":"/x.png"})", "not available"},
        {R"({"cmd":"pickFile"})", "pickFile needs path"},
        {R"({"cmd":"saveFile","path":3})", "saveFile needs path (a string, or null to cancel)"},
        {R"({"cmd":"fly"})", "unknown command: fly"},
    };
    for (auto& c : cases) {
        // sendLine passes raw text, so malformed JSON reaches the driver's parser.
        Json answer = session.sendLine(c.line);
        ASSERT_FALSE(answer.is_null()) << c.line;
        EXPECT_EQ(answer["ok"], false) << c.line;
        EXPECT_EQ(answer["error"], c.error) << c.line;
    }
}

TEST_F(AutomationDriverTest, HooksAndExtraCommandsAnswerThroughTheDriver)
{
    std::string typed;
    host.onTextInput = [&](const std::string& t) { typed += t; return true; };
    EXPECT_EQ(send({{"cmd", "type"}, {"text", "héllo"}})["ok"], true);
    EXPECT_EQ(typed, "héllo");
    // Keys arrive by their canonical chord name; whether someone took one is answered.
    std::vector<std::string> keys;
    // Key names are made canonical before the hook sees them: ctrl+shift+z becomes Ctrl+Shift+Z,
    // Esc becomes Escape and Paste becomes Ctrl+V. handled is whatever the hook returns.
    host.onKey = [&](const std::string& k) { keys.push_back(k); return k == "Escape"; };
    EXPECT_EQ(send({{"cmd", "key"}, {"key", "ctrl+shift+z"}})["handled"], false);
    EXPECT_EQ(send({{"cmd", "key"}, {"key", "Esc"}})["handled"], true);
    EXPECT_EQ(send({{"cmd", "key"}, {"key", "Paste"}})["ok"], true);
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+Shift+Z", "Escape", "Ctrl+V"}));
    std::string dropped;
    host.onDropFile = [&](const std::string& path) { dropped = path; return true; };
    Json drop = send({{"cmd", "drop"}, {"path", "/tmp/a picture.png"}});
    EXPECT_EQ(drop["handled"], true);
    EXPECT_EQ(dropped, "/tmp/a picture.png");
    // addCommand registers a new command name, and its handler answers through the reply callback.
    driver.addCommand("historyCount", [](const Json&, AutomationDriver::Reply reply) {
        reply({{"ok", true}, {"count", 3}});
    });
    EXPECT_EQ(send({{"cmd", "historyCount"}})["count"], 3);
    bool quit = false;
    driver.onQuit = [&] { quit = true; };
    // quit answers ok and runs onQuit.
    EXPECT_EQ(send({{"cmd", "quit"}})["ok"], true);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(session.sendLine(R"({"cmd":"tree"})").is_null()); // nothing runs after quit
}

TEST_F(AutomationDriverTest, NotificationsDefaultsAndPickFileReachTheSharedServices)
{
    NotificationCenter::defaultCenter().post("discover.prompt.change");
    NotificationCenter::defaultCenter().post("history.update");
    // Names come back in the order they were posted.
    EXPECT_EQ(send({{"cmd", "notifications"}})["names"], Json::array({"discover.prompt.change", "history.update"}));
    EXPECT_EQ(send({{"cmd", "notifications"}})["names"], Json::array()); // only what came since the last call

    ASSERT_TRUE(UserDefaults::standard().set("didOnboard", DefaultsValue(true)).ok());
    // defaults reports what UserDefaults::standard() holds.
    Json values = send({{"cmd", "defaults"}})["values"];
    EXPECT_EQ(values["didOnboard"], true);

    auto fakes = SystemServices::shared().installFakes();
    // pickFile queues the path that the faked picker will answer next.
    EXPECT_EQ(send({{"cmd", "pickFile"}, {"path", "/tmp/picked.png"}})["ok"], true);
    std::optional<std::filesystem::path> picked;
    bool answered = false;
    // The picker's answer arrives on a later turn, so the loop is drained before checking.
    SystemServices::shared().picturePicker()->pick([&](std::optional<std::filesystem::path> p) {
        picked = std::move(p);
        answered = true;
    });
    loop().drain();
    EXPECT_TRUE(answered);
    EXPECT_EQ(picked, std::filesystem::path("/tmp/picked.png"));

    // saveFile answers the next "Save to..." dialog, null cancels it.
    EXPECT_EQ(send({{"cmd", "saveFile"}, {"path", "/tmp/saved.jpeg"}})["ok"], true);
    EXPECT_EQ(send({{"cmd", "saveFile"}, {"path", nullptr}})["ok"], true);
    std::vector<bool> completed;
    for (int i = 0; i < 2; ++i)
        SystemServices::shared().shareSheet()->share({"/tmp/a.jpeg"}, [&](bool done) { completed.push_back(done); });
    loop().drain();
    EXPECT_EQ(completed, (std::vector<bool>{true, false}));
    SystemServices::shared().reset();
}

TEST_F(AutomationDriverTest, ThePasteboardHoldsTextOrAPictureAndScriptsCanSetAndReadBoth)
{
    test::TempDir dir;
    auto fakes = SystemServices::shared().installFakes();
    auto source = dir.path() / "in.jpeg";
    // A 6 by 4 red picture is written as JPEG at quality 90. value() throws if writing failed.
    Picture::draw({6, 4}, 1, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
    }).writeJPEG(source, 90).value();

    EXPECT_EQ(send({{"cmd", "setPasteboard"}, {"imagePath", source.string()}})["ok"], true);
    // savePath makes the driver write the held picture to that file, and the .png name gives a
    // PNG.
    Json held = send({{"cmd", "pasteboard"}, {"savePath", (dir.path() / "out.png").string()}});
    EXPECT_TRUE(held["text"].is_null()); // a picture replaces the text
    EXPECT_EQ(held["image"]["width"], 6);
    EXPECT_EQ(held["image"]["height"], 4);
    auto saved = Picture::decodeFile(dir.path() / "out.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sourceFormat(), ImageFormat::png);
    EXPECT_EQ(saved->pixelWidth(), 6);

    EXPECT_EQ(send({{"cmd", "setPasteboard"}, {"text", "words"}})["ok"], true);
    held = send({{"cmd", "pasteboard"}});
    EXPECT_EQ(held["text"], "words");
    EXPECT_TRUE(held["image"].is_null()); // and text replaces the picture

    Json bad = send({{"cmd", "setPasteboard"}, {"imagePath", (dir.path() / "missing.png").string()}});
    // A missing image file answers ok false.
    EXPECT_EQ(bad["ok"], false);
    EXPECT_EQ(send({{"cmd", "pasteboard"}})["text"], "words"); // a failed set changes nothing
    SystemServices::shared().reset();
}

} // namespace
} // namespace qm
