/*
 * Drives text fields and text views through a headless window host, feeding typed text,
 * composition updates, named keys and touches as a platform would. It then checks the text,
 * selection, caret geometry, clipboard and keyboard notifications. The fixture puts one field and
 * one text view in a 300 x 400 window and shares one RecordingDelegate between them. It installs
 * fake system services for the clipboard and records every keyboard show and hide notification
 * with its info.
 */
#include "platform/foundation/Graphemes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontTable.h"
#include "platform/views/Keyboard.h"
#include "platform/views/TextField.h"
#include "platform/views/TextInputRouting.h"
#include "platform/views/TextView.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SystemServices.h"
#include "tests/support/TestSupport.h"

namespace qm {
namespace {

// Records what a text input reports and can hold the text to a character limit.
class RecordingDelegate : public TextInputDelegate {
public:
    // Counts grapheme clusters, not bytes.
    size_t limit = 0; // 0: none
    // Counters the tests read to see how often each callback ran; asked also counts queries that
    // were refused.
    int asked = 0, changes = 0, selections = 0, began = 0, ended = 0;
    // Builds the would-be text by splicing s over r in a byte copy and allows the change only if
    // the cluster count stays within limit. For example, at 500 clusters with limit 500, inserting
    // "c" gives 501 and is refused, while a deletion gives 499 and passes.
    bool textInputShouldChange(TextInputView& v, TextRange r, const std::string& s) override
    {
        ++asked;
        if (!limit)
            return true;
        std::string next = v.text();
        next.replace(r.location, r.length, s);
        return graphemeCount(next) <= limit;
    }
    void textInputDidChange(TextInputView&) override { ++changes; }
    void textInputDidChangeSelection(TextInputView&) override { ++selections; }
    void textInputDidBeginEditing(TextInputView&) override { ++began; }
    void textInputDidEndEditing(TextInputView&) override { ++ended; }
};

class TextInputTest : public test::VirtualClockTest {
protected:
    // A 300 x 400 window at scale 1; with the keyboard height set to 300 in SetUp, the shown
    // keyboard's end frame is {0, 100, 300, 300}.
    HeadlessWindowHost host{{300, 400}, 1};
    Window& window = host.window();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{10, 10, 280, 30});
    std::shared_ptr<TextView> textView = std::make_shared<TextView>(Rect{10, 60, 200, 100});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Holds what installFakes returns; tests reach the fake pasteboard through it.
    FakeSystemServices fakes;
    std::vector<std::string> keyboard;
    std::vector<KeyboardInfo> infos;
    NotificationCenter::Token showToken, hideToken;

    void SetUp() override
    {
        test::VirtualClockTest::SetUp();
        fakes = SystemServices::shared().installFakes();
        Keyboard::shared().setHeight(300);
        window.addSubview(field);
        window.addSubview(textView);
        field->setDelegate(delegate);
        textView->setDelegate(delegate);
        // Appends each notification's name, plus its keyboard info when Keyboard::info yields one,
        // so tests can compare the order of shows and hides and the frames they carry.
        auto record = [this](const Notification& n) {
            keyboard.push_back(n.name);
            if (auto i = Keyboard::info(n))
                infos.push_back(*i);
        };
        showToken = NotificationCenter::defaultCenter().addObserver(kKeyboardWillShow, record);
        hideToken = NotificationCenter::defaultCenter().addObserver(kKeyboardWillHide, record);
        installTextInputRouting(host);
        window.prepareFrame();
    }
    void TearDown() override
    {
        // Ends editing first, so a still-focused input resigns before the services are reset and
        // the keyboard height returns to zero.
        endEditing(window);
        SystemServices::shared().reset();
        Keyboard::shared().setHeight(0);
        test::VirtualClockTest::TearDown();
    }
    // An unhandled key records a fatal failure naming the key and returns from this helper, so the
    // remaining keys are not sent.
    void keys(std::initializer_list<const char*> names)
    {
        for (auto* k : names)
            ASSERT_TRUE(host.onKey(k)) << k;
    }
};

TEST_F(TextInputTest, DeletionAndCaretMovesTakeWholeCharacters)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    // Each cluster is made of several code points; the case comments name them.
    struct Case {
        const char* cluster;
    } cases[] = {
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},                                     // thumbs up, skin tone
        {"e\xCC\x81"},                                                             // e + combining acute
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},                                     // a flag
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6"}, // a family
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.cluster);
        field->setText("");
        // The cluster sits between "a" and "b"; Left then Backspace, and later Home, Right,
        // Delete, must each remove the whole cluster, leaving "ab".
        host.onTextInput(std::string("a") + c.cluster + "b");
        keys({"Left"});
        keys({"Backspace"});
        EXPECT_EQ(field->text(), "ab");
        field->setText(std::string("a") + c.cluster + "b");
        keys({"Home", "Right", "Delete"});
        EXPECT_EQ(field->text(), "ab");
        // A selection asked for inside the cluster snaps to its start.
        field->setText(std::string("a") + c.cluster);
        // Byte 2 lies inside the cluster, which starts at byte 1 after "a", so the selection snaps
        // back to {1, 0}.
        field->setSelectedRange({2, 0});
        EXPECT_EQ(field->selectedRange(), (TextRange{1, 0}));
    }
    // Nothing before the caret: Backspace changes nothing and reports nothing.
    field->setText("x");
    keys({"Home"});
    // Snapshot, so the check shows that Backspace at offset zero fires no change callback.
    int before = delegate->changes;
    keys({"Backspace"});
    EXPECT_EQ(field->text(), "x");
    EXPECT_EQ(delegate->changes, before);
}

TEST_F(TextInputTest, KeysSelectAndTypingReplacesTheSelection)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    host.onTextInput("hello world");
    // Shift+Right twice from Home extends the selection over two characters, "he"; Shift+Left then
    // shrinks it to "h".
    keys({"Home", "Shift+Right", "Shift+Right"});
    EXPECT_EQ(field->editor().selectedText(), "he");
    keys({"Shift+Left"});
    EXPECT_EQ(field->editor().selectedText(), "h");
    // Typing replaces the selected "h".
    host.onTextInput("J");
    EXPECT_EQ(field->text(), "Jello world");
    // From End, five Shift+Left steps select back over "world" in "Jello world".
    keys({"End", "Shift+Left", "Shift+Left", "Shift+Left", "Shift+Left", "Shift+Left"});
    EXPECT_EQ(field->editor().selectedText(), "world");
    keys({"Left"}); // collapses to the selection's start
    // "Jello " is 6 bytes, so collapsing to the selection's start puts the caret at 6.
    EXPECT_EQ(field->selectedRange(), (TextRange{6, 0}));
    keys({"SelectAll", "Backspace"});
    EXPECT_EQ(field->text(), "");
    EXPECT_GT(delegate->selections, 0);
}

TEST_F(TextInputTest, CompositionIsShownButCommittedOnlyWhenTheInputMethodFinishes)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    host.onTextInput("a");
    int changes = delegate->changes;
    // Composition updates only the marked text: the model text stays "a" and displayText shows the
    // composition at the caret. markedRange {1, 2} covers "ni" from byte 1, and no change is
    // reported.
    ASSERT_TRUE(host.onTextEditing("n"));
    host.onTextEditing("ni");
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(field->editor().displayText(), "ani");
    EXPECT_EQ(field->editor().markedRange(), (TextRange{1, 2}));
    EXPECT_EQ(delegate->changes, changes);

    // An empty composition clears the marked text; the commit then arrives as ordinary text input
    // and counts as exactly one change.
    host.onTextEditing("");
    host.onTextInput("\xE4\xBD\xA0"); // the committed character
    EXPECT_EQ(field->text(), "a\xE4\xBD\xA0");
    EXPECT_FALSE(field->editor().hasMarkedText());
    EXPECT_EQ(delegate->changes, changes + 1);

    // Escape drops a composition; ending editing keeps one as typed.
    host.onTextEditing("zz");
    // Escape discards the marked "zz" but keeps the field focused.
    keys({"Escape"});
    EXPECT_EQ(field->text(), "a\xE4\xBD\xA0");
    EXPECT_TRUE(field->isFirstResponder());
    host.onTextEditing("q");
    // Ending editing with "q" still marked commits it into the text.
    EXPECT_TRUE(endEditing(window));
    EXPECT_EQ(field->text(), "a\xE4\xBD\xA0q");
}

TEST_F(TextInputTest, PasteCopyAndCutUseTheSystemClipboard)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    // A field is single-line, so the pasted newline arrives as a space.
    fakes.pasteboard->setString("two\nlines");
    keys({"Paste"});
    EXPECT_EQ(field->text(), "two lines"); // one line only

    keys({"Home", "Shift+Right", "Shift+Right", "Shift+Right", "Copy"});
    EXPECT_EQ(fakes.pasteboard->string(), "two");
    // Cut removes the three selected bytes and leaves the clipboard holding "two".
    keys({"Cut"});
    EXPECT_EQ(field->text(), " lines");
    EXPECT_EQ(fakes.pasteboard->string(), "two");

    ASSERT_TRUE(textView->becomeFirstResponder());
    fakes.pasteboard->setString("two\nlines");
    keys({"Paste"});
    // A text view is multi-line, so the newline survives the paste.
    EXPECT_EQ(textView->text(), "two\nlines");

    // An empty clipboard pastes nothing, and the key is left for the screens.
    fakes.pasteboard->clear();
    int changes = delegate->changes;
    // With nothing to paste, onKey returns false, leaving the key unhandled, and no change
    // callback fires.
    EXPECT_FALSE(host.onKey("Paste"));
    EXPECT_EQ(delegate->changes, changes);
}

TEST_F(TextInputTest, TextSetFromCodeReportsNoEdit)
{
    // setText goes around the delegate: no shouldChange query, no change report. The caret moves
    // to the end, byte 9 for "from code".
    field->setText("from code");
    textView->setText("also\nfrom code");
    EXPECT_EQ(delegate->asked, 0);
    EXPECT_EQ(delegate->changes, 0);
    EXPECT_EQ(field->text(), "from code");
    EXPECT_EQ(field->selectedRange(), (TextRange{9, 0}));
    // Typing afterwards is an edit.
    ASSERT_TRUE(field->becomeFirstResponder());
    host.onTextInput("!");
    EXPECT_EQ(delegate->changes, 1);
    EXPECT_EQ(field->text(), "from code!");
}

TEST_F(TextInputTest, ShouldChangeCanHoldTheTextToALimit)
{
    // The delegate now refuses any edit that would leave more than 500 clusters.
    delegate->limit = 500;
    ASSERT_TRUE(textView->becomeFirstResponder());
    std::string emoji = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    // 498 x's plus one emoji cluster: 499 clusters, though more bytes.
    textView->setText(std::string(498, 'x') + emoji); // 499 characters
    // "ab" would make 501 clusters, so the whole insertion is refused rather than trimmed to fit;
    // the count stays 499.
    host.onTextInput("ab");
    EXPECT_EQ(graphemeCount(textView->text()), 499u);
    // One more cluster reaches exactly 500, which is allowed.
    host.onTextInput(emoji);
    EXPECT_EQ(graphemeCount(textView->text()), 500u);
    int changes = delegate->changes;
    // Typing "c" and pasting would both pass 500, so neither changes the text nor fires a change
    // callback.
    host.onTextInput("c");
    fakes.pasteboard->setString("pasted");
    keys({"Paste"});
    EXPECT_EQ(graphemeCount(textView->text()), 500u);
    EXPECT_EQ(delegate->changes, changes);
    // Deleting is still allowed at the limit.
    keys({"Backspace"});
    EXPECT_EQ(graphemeCount(textView->text()), 499u);
}

TEST_F(TextInputTest, FocusChangesPostTheKeyboardNotificationsOnceEach)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    // Asking again while already focused posts no second show notification.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillShow}));
    ASSERT_EQ(infos.size(), 1u);
    // The 400-tall window minus the 300-tall keyboard puts its top at y 100, across the window's
    // full width.
    EXPECT_EQ(infos[0].endFrame, (Rect{0, 100, 300, 300}));
    EXPECT_EQ(window.firstResponder(), field);

    // Moving focus keeps the keyboard up: it shows again for the new input, no hide.
    ASSERT_TRUE(textView->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillShow, kKeyboardWillShow}));
    EXPECT_EQ(delegate->began, 2);
    EXPECT_EQ(delegate->ended, 1);

    // Repeated calls return true yet post only one hide; the later resign also returns true with
    // nothing more posted.
    EXPECT_TRUE(endEditing(window));
    EXPECT_TRUE(endEditing(window));
    EXPECT_TRUE(textView->resignFirstResponder());
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillShow, kKeyboardWillShow, kKeyboardWillHide}));
    // The hidden keyboard's end frame starts at the window's bottom edge, y 400.
    EXPECT_EQ(infos.back().endFrame.minY(), 400);
    EXPECT_EQ(window.firstResponder(), nullptr);

    // With nothing focused, typing and keys go nowhere.
    EXPECT_FALSE(host.onTextInput("x"));
    EXPECT_FALSE(host.onKey("Backspace"));
    EXPECT_EQ(textView->text(), "");

    // endEditing on an unrelated subtree leaves the focus alone.
    auto other = std::make_shared<View>(Rect{0, 300, 10, 10});
    window.addSubview(other);
    ASSERT_TRUE(field->becomeFirstResponder());
    // other is not an ancestor of the field, so endEditing on it returns true but leaves the field
    // focused.
    EXPECT_TRUE(endEditing(*other));
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(TextInputTest, AFocusedInputThatLeavesOrDiesHidesTheKeyboard)
{
    // Removed from the window (here with the view that holds it) while editing.
    auto holder = std::make_shared<View>(Rect{0, 200, 300, 100});
    // Nested in holder, so removing holder takes this field out of the window indirectly.
    auto inner = std::make_shared<TextField>(Rect{0, 0, 200, 30});
    inner->setDelegate(delegate);
    holder->addSubview(inner);
    window.addSubview(holder);
    ASSERT_TRUE(inner->becomeFirstResponder());
    // Removing the ancestor resigns the field: one hide is posted, ended rises to 1, and the
    // window has no first responder.
    holder->removeFromSuperview();
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillShow, kKeyboardWillHide}));
    EXPECT_EQ(infos.back().endFrame.minY(), 400);
    EXPECT_FALSE(inner->isFirstResponder());
    EXPECT_EQ(delegate->ended, 1);
    EXPECT_EQ(window.firstResponder(), nullptr);
    EXPECT_FALSE(host.onTextInput("x")); // typing reaches nothing now
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // Put back, it edits and resigns as before.
    window.addSubview(holder);
    ASSERT_TRUE(inner->becomeFirstResponder());
    EXPECT_TRUE(inner->resignFirstResponder());
    // Two more: a show on focus and a hide on resign, making four.
    EXPECT_EQ(keyboard.size(), 4u);

    // Destroyed while editing, its window gone first.
    keyboard.clear();
    {
        // A separate 200 x 500 window; the hide posted on teardown carries an end frame at its
        // bottom, y 500, across its 200-point width.
        auto other = std::make_shared<Window>(Size{200, 500}, 1);
        auto doomed = std::make_shared<TextView>(Rect{0, 0, 100, 100});
        other->addSubview(doomed);
        ASSERT_TRUE(doomed->becomeFirstResponder());
        // The window goes while doomed still exists; by the end of the block exactly one show and
        // one hide have been posted.
        other.reset();
    }
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillShow, kKeyboardWillHide}));
    EXPECT_EQ(infos.back().endFrame, (Rect{0, 500, 200, 300}));
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextInputTest, GeometryFollowsEveryChangeThatReshapesTheText)
{
    // Each step changes one thing the text's layout depends on; the caret must move.
    textView->setText("one two three four five six seven eight nine ten");
    // caretRectAt takes byte offsets; end is the offset after the last byte.
    size_t end = textView->text().size();
    Rect before = textView->caretRectAt(end);
    // Narrowing from 200 to 120 wraps the text onto more lines, pushing the end caret lower.
    textView->setFrame({10, 60, 120, 100}); // narrower: more lines
    Rect narrow = textView->caretRectAt(end);
    EXPECT_GT(narrow.y(), before.y());
    // A 26-point font makes taller lines, so the end caret's bottom moves lower still.
    textView->setFont(FontTable::shared().system(26));
    EXPECT_GT(textView->caretRectAt(end).maxY(), narrow.maxY());
    textView->setText("one");
    // "one" fits on the first line, so its end caret sits above the wrapped one.
    EXPECT_LT(textView->caretRectAt(3).y(), narrow.y());

    field->setText("WWW");
    double x = field->caretRectAt(3).x();
    field->setSecureTextEntry(true); // bullets, narrower than a W, are laid out instead
    EXPECT_LT(field->caretRectAt(3).x(), x);
    field->setSecureTextEntry(false);
    // Turning secure entry off restores the exact x, so layout follows the real text again.
    EXPECT_EQ(field->caretRectAt(3).x(), x);
}

TEST_F(TextInputTest, ReadOnlyAndDetachedInputsTakeNoFocusOrEdits)
{
    // A non-editable field refuses focus, so typed text has nowhere to go and the host reports it
    // unhandled.
    field->setEditable(false);
    field->setText("fixed");
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(host.onTextInput("x"));
    EXPECT_EQ(field->text(), "fixed");
    // loose is in no window, so it cannot take focus; neither refusal posts a keyboard
    // notification.
    TextField loose;
    EXPECT_FALSE(loose.becomeFirstResponder());
    EXPECT_TRUE(keyboard.empty());
}

TEST_F(TextInputTest, ReturnEndsAFieldAndBreaksALineInATextView)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    host.onTextInput("one");
    // Return in a single-line field ends editing instead of inserting a newline.
    keys({"Return"});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "one");

    ASSERT_TRUE(textView->becomeFirstResponder());
    host.onTextInput("first");
    keys({"Return"});
    host.onTextInput("second");
    EXPECT_EQ(textView->text(), "first\nsecond");
    // Up goes to the line above near the same x, Down comes back.
    keys({"Up"});
    // "first\n" is 6 bytes, so offset 6 starts the second line: Up lands before it, Down after it.
    EXPECT_LT(textView->editor().caret(), 6u);
    keys({"Down"});
    EXPECT_GT(textView->editor().caret(), 6u);
}

TEST_F(TextInputTest, ATextViewWrapsLongTextAndScrollsToTheCaret)
{
    ASSERT_TRUE(textView->becomeFirstResponder());
    // Sixty repetitions of "word " wrap to far more lines than the 100-point-tall view shows.
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word ";
    host.onTextInput(words);
    // The start is far above the view now, the caret inside it.
    Rect start = textView->caretRectAt(0), end = textView->caretRect();
    // Caret rects are in the view's scrolled coordinates: the start has scrolled above zero while
    // the end caret stays inside the bounds, with half a point allowed for rounding.
    EXPECT_LT(start.minY(), 0);
    EXPECT_GT(end.minY(), start.minY() + 100);
    EXPECT_LE(end.maxY(), textView->bounds().height() + 0.5);
    keys({"Home"});
    // Home scrolls back so the first line is visible again.
    EXPECT_GE(textView->caretRect().minY(), -0.5);
}

TEST_F(TextInputTest, TouchesPlaceTheCaretAndDragsSelect)
{
    field->setText("hello world");
    auto& touches = window.touchDispatcher();
    // Touch points are in window coordinates; the field starts at x 10, so x 12 is at its left
    // edge and places the caret at 0.
    touches.began({{1, {12, 25}}});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
    // Dragging to x 289, the field's right end at 10 + 280 - 1, extends the selection over the
    // whole text.
    touches.moved({{1, {289, 25}}});
    touches.ended({{1, {289, 25}}});
    EXPECT_EQ(field->editor().selectedText(), "hello world");

    // The caret lands between the characters nearest the touch.
    Rect afterHello = field->caretRectAt(5);
    // Caret rects are in the field's coordinates, so the touch adds the field's x origin of 10.
    touches.began({{2, {10 + afterHello.midX(), 25}}});
    touches.ended({{2, {10 + afterHello.midX(), 25}}});
    EXPECT_EQ(field->selectedRange(), (TextRange{5, 0}));
}

TEST_F(TextInputTest, SecureEntryShowsOneBulletPerCharacterAndKeepsTheTextPrivate)
{
    field->setSecureTextEntry(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Eight characters, ten bytes: one bullet each, the typed text kept as typed.
    host.onTextInput("p\xC3\xA4ss\xF0\x9F\x94\x91ord");
    EXPECT_EQ(field->text(), "p\xC3\xA4ss\xF0\x9F\x94\x91ord");
    std::string bullets;
    for (int i = 0; i < 8; ++i)
        bullets += "\u2022";
    // With secure entry on, automationText shows one bullet per cluster, not the typed bytes.
    EXPECT_EQ(field->automationText(), bullets);

    // Caret positions step evenly over the bullets, whatever each character's bytes.
    std::vector<size_t> offsets = graphemeBoundaries(field->text());
    // The boundaries include 0 and the end, so eight clusters give nine offsets.
    ASSERT_EQ(offsets.size(), 9u);
    // step is one bullet's width; every later boundary must advance by that same width within
    // 0.01.
    double step = field->caretRectAt(offsets[1]).x() - field->caretRectAt(0).x();
    EXPECT_GT(step, 1);
    for (size_t i = 1; i < offsets.size(); ++i)
        EXPECT_NEAR(field->caretRectAt(offsets[i]).x() - field->caretRectAt(offsets[i - 1]).x(), step, 0.01) << i;
    // A touch between two bullets puts the caret on the matching character boundary.
    for (size_t i : {2u, 5u}) {
        // Touching the midpoint of a boundary's caret rect must select exactly that boundary's
        // byte offset.
        Rect c = field->caretRectAt(offsets[i]);
        window.touchDispatcher().began({{7, {10 + c.midX(), 25}}});
        window.touchDispatcher().ended({{7, {10 + c.midX(), 25}}});
        EXPECT_EQ(field->selectedRange(), (TextRange{offsets[i], 0})) << i;
    }

    // Nothing of it reaches the clipboard.
    fakes.pasteboard->setString("before");
    // Copy and Cut do nothing under secure entry; the whole text stays selected, so one Backspace
    // then clears it.
    keys({"SelectAll", "Copy", "Cut"});
    EXPECT_EQ(fakes.pasteboard->string(), "before");
    EXPECT_EQ(field->text(), "p\xC3\xA4ss\xF0\x9F\x94\x91ord");
    keys({"Backspace"});
    EXPECT_EQ(field->text(), "");

    // Off again, the text shows as typed.
    host.onTextInput("abc");
    // Turning secure entry off while text is present switches automationText back to the real
    // text.
    field->setSecureTextEntry(false);
    EXPECT_EQ(field->automationText(), "abc");
}

} // namespace
} // namespace qm
