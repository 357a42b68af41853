/*
 * Tests key chords and how key presses reach views and controllers. Chord names parse into one
 * canonical spelling that reads back to an equal chord. In the fixture, a headless host with text
 * input routing installed passes each key first to a focused text input. It then offers the key as
 * a shortcut to views from front to back and finally to the root screen controller, stopping at
 * the first that takes it. The taker classes log every offer into a shared list, and fakes stand
 * in for system services such as the pasteboard.
 */
#include "platform/views/KeyChord.h"
#include "platform/views/TextField.h"
#include "platform/views/TextInputRouting.h"
#include "platform/views/ViewController.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SystemServices.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

TEST(KeyChordTest, NamesParseToOneCanonicalForm)
{
    struct Case {
        const char* written;
        const char* canonical; // nullptr: refused
    } cases[] = {
        {"Ctrl+Enter", "Ctrl+Enter"},
        {"ctrl+return", "Ctrl+Enter"},
        {"Return", "Return"},
        {"enter", "Return"},
        {"Shift+Ctrl+z", "Ctrl+Shift+Z"},
        {"Ctrl+Shift+C", "Ctrl+Shift+C"},
        {"Alt+Ctrl+Shift+x", "Ctrl+Alt+Shift+X"},
        {"Esc", "Escape"},
        {"[", "["},
        {"]", "]"},
        {"+", "+"},
        {"Ctrl++", "Ctrl++"},
        {"Shift+Left", "Shift+Left"},
        {"Paste", "Ctrl+V"},
        {"Copy", "Ctrl+C"},
        {"SelectAll", "Ctrl+A"},
        {"", nullptr},
        {"Ctrl+", nullptr},
        {"Ctrl+Ctrl+C", nullptr},
        {"Hyper+C", nullptr},
        {"Ctrl+F13", nullptr},
        {"Ctrl+\x01", nullptr},
    };
    // Modifiers come out in the order Ctrl, Alt, Shift, with the key capitalised. Enter keeps its
    // name only with a modifier and reads as Return when alone, and named actions such as Paste
    // map to their Ctrl chords. Empty, modifier-only, repeated-modifier, unknown-name and
    // control-character inputs are refused.
    for (auto& c : cases) {
        SCOPED_TRACE(c.written);
        auto chord = KeyChord::parse(c.written);
        if (!c.canonical) {
            EXPECT_FALSE(chord);
            continue;
        }
        ASSERT_TRUE(chord);
        EXPECT_EQ(chord->name(), c.canonical);
        EXPECT_EQ(KeyChord::parse(chord->name()), chord); // the name reads back
    }
    // A printable key alone or with only Shift types a character; a Ctrl chord or a non-printing
    // key does not.
    EXPECT_TRUE(keyChord("A").typesCharacter());
    EXPECT_TRUE(keyChord("Shift+]").typesCharacter());
    EXPECT_FALSE(keyChord("Ctrl+A").typesCharacter());
    EXPECT_FALSE(keyChord("Left").typesCharacter());
}

// Takes the chords it is given and records every offer it sees.
class ChordTaker : public View {
public:
    // Keeps a reference to the caller's log, which must outlive this view.
    ChordTaker(std::string name, std::vector<std::string>& seen, std::vector<KeyChord> takes = {})
        : name_(std::move(name)), seen_(seen), takes_(std::move(takes))
    {
        setFrame({0, 0, 100, 100});
    }
    // Logs the offer before deciding, so offers that are refused still show in the order they were
    // made.
    bool performKeyCommand(const KeyChord& chord) override
    {
        seen_.push_back(name_);
        return std::find(takes_.begin(), takes_.end(), chord) != takes_.end();
    }

private:
    std::string name_;
    std::vector<std::string>& seen_;
    std::vector<KeyChord> takes_;
};

class ChordScreen : public ViewController {
public:
    ChordScreen(std::vector<std::string>& seen, std::vector<KeyChord> takes) : seen_(seen), takes_(std::move(takes)) {}
    bool performKeyCommand(const KeyChord& chord) override
    {
        seen_.push_back("screen");
        return std::find(takes_.begin(), takes_.end(), chord) != takes_.end();
    }

private:
    std::vector<std::string>& seen_;
    std::vector<KeyChord> takes_;
};

class KeyCommandTest : public test::VirtualClockTest {
protected:
    HeadlessWindowHost host{{300, 400}, 1};
    Window& window = host.window();
    std::vector<std::string> seen;
    // Built in the member list from seen, which is declared above it and so already exists; the
    // screen takes only Ctrl+Enter.
    std::shared_ptr<ChordScreen> screen = std::make_shared<ChordScreen>(seen, std::vector{keyChord("Ctrl+Enter")});
    FakeSystemServices fakes;

    void SetUp() override
    {
        test::VirtualClockTest::SetUp();
        // The fakes go in before routing is installed and are reset in TearDown.
        fakes = SystemServices::shared().installFakes();
        window.setRootViewController(screen);
        installTextInputRouting(host);
        window.prepareFrame();
    }
    void TearDown() override
    {
        // Ends any editing before the fake services are removed.
        endEditing(window);
        SystemServices::shared().reset();
        test::VirtualClockTest::TearDown();
    }
};

TEST_F(KeyCommandTest, ShortcutsAreOfferedFrontToBackAndStopAtTheFirstTaker)
{
    auto button = std::make_shared<ChordTaker>("button", seen);
    auto hidden = std::make_shared<ChordTaker>("hidden", seen, std::vector{keyChord("Escape")});
    auto overlay = std::make_shared<ChordTaker>("overlay", seen, std::vector{keyChord("Escape")});
    auto overlayRow = std::make_shared<ChordTaker>("overlayRow", seen);
    screen->view()->addSubview(button);
    screen->view()->addSubview(hidden);
    hidden->setHidden(true);
    overlay->addSubview(overlayRow);
    window.addSubview(overlay); // above the screen, like a menu

    EXPECT_TRUE(host.onKey("Escape"));
    // The row inside the overlay is asked before the overlay itself, and the overlay takes Escape,
    // so nothing behind it is asked.
    EXPECT_EQ(seen, (std::vector<std::string>{"overlayRow", "overlay"}));

    seen.clear();
    EXPECT_TRUE(host.onKey("Ctrl+Return"));
    // Ctrl+Return parses to Ctrl+Enter. No view takes it, so it passes the overlay and the
    // screen's button and reaches the screen, skipping the hidden view.
    EXPECT_EQ(seen, (std::vector<std::string>{"overlayRow", "overlay", "button", "screen"}));

    seen.clear();
    overlay->removeFromSuperview();
    EXPECT_FALSE(host.onKey("Escape")); // the hidden view is never asked
    EXPECT_EQ(seen, (std::vector<std::string>{"button", "screen"}));
}

TEST_F(KeyCommandTest, AFocusedInputEditsFirstAndLeavesTheRestToTheScreen)
{
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    host.onTextInput("abc");

    // Editing keys stay in the field.
    EXPECT_TRUE(host.onKey("Left"));
    EXPECT_TRUE(host.onKey("Backspace"));
    // Left puts the caret between b and c, and Backspace removes b.
    EXPECT_EQ(field->text(), "ac");
    EXPECT_TRUE(seen.empty());

    // A chord the field does not know reaches the screen.
    EXPECT_TRUE(host.onKey("Ctrl+Enter"));
    EXPECT_EQ(seen, std::vector<std::string>{"screen"});

    // A key that types is text for the field, never a shortcut.
    seen.clear();
    // A typing key returns false so it can arrive as text input; no view or controller is offered
    // it.
    EXPECT_FALSE(host.onKey("]"));
    EXPECT_TRUE(seen.empty());

    // Paste with text on the clipboard is the field's; with none it is the screen's.
    fakes.pasteboard->setString("x");
    EXPECT_TRUE(host.onKey("Ctrl+V"));
    // The pasted x lands at the caret, just after a.
    EXPECT_EQ(field->text(), "axc");
    EXPECT_TRUE(seen.empty());
    fakes.pasteboard->clear();
    // With the pasteboard empty the field declines the paste. The screen is offered Ctrl+V but
    // does not take it, so the key goes unhandled.
    EXPECT_FALSE(host.onKey("Ctrl+V"));
    EXPECT_EQ(seen, std::vector<std::string>{"screen"});
    EXPECT_EQ(field->text(), "axc");
}

} // namespace
} // namespace qm
