// The keyboard bar: where it rides, that there is only ever one, and what its buttons do
// for the screen that shows it.

#include "tests/compose/editing/EditingFixture.h"

#include "platform/views/Button.h"
#include "platform/views/Keyboard.h"

namespace qm::test {
namespace {

class KeyboardBarTest : public EditingTest {
protected:
    std::shared_ptr<View> bar() const { return toolBarOf(*screen->view()); }
    int barCount() const
    {
        int n = 0;
        for (const auto& child : screen->view()->subviews())
            n += child->restorationIdentifier() == KeyboardBar::kIdentifier;
        return n;
    }
    std::shared_ptr<Button> button(const std::string& id) const
    {
        for (const auto& child : bar()->subviews())
            if (child->restorationIdentifier() == id)
                return std::dynamic_pointer_cast<Button>(child);
        return nullptr;
    }
    // A touch-down is enough for the bar's buttons; `release` lifts the finger.
    Point pressDown(const View& view)
    {
        Point at = view.convert(view.bounds().center(), nullptr);
        host->pointerDown(at);
        settle();
        return at;
    }
    void release(Point at)
    {
        host->pointerUp(at);
        settle();
    }
};

TEST_F(KeyboardBarTest, RidesOnTheKeyboardAndLeavesWithIt)
{
    Keyboard::shared().setHeight(300);
    open();
    tapView(*screen->input);
    ASSERT_EQ(barCount(), 1);
    EXPECT_EQ(bar()->alpha(), 1); // the model value; it fades in on screen
    settle(KeyboardBar::kAnimationDuration);
    EXPECT_EQ(bar()->frame(), (Rect{0, 844 - 300 - 100, 390, 100}));
    EXPECT_EQ(button("doneB")->frame().center(), (Point{195, 70}));
    EXPECT_EQ(button("clearB")->frame().center(), (Point{75, 70}));
    EXPECT_EQ(button("pasteB")->frame().center(), (Point{315, 70}));
    EXPECT_EQ(button("doneB")->frame().size, (Size{100, 40}));

    // Another announcement while the bar is up adds none.
    Notification again{kKeyboardWillShow, KeyboardInfo{{}, {0, 544, 390, 300}, 0.25}};
    showKeyboardBar(again, *screen->view());
    EXPECT_EQ(barCount(), 1);

    // Done closes the keyboard on touch-down; the bar slides away and is removed.
    Point done = pressDown(*button("doneB"));
    EXPECT_FALSE(screen->input->isFirstResponder());
    release(done);
    EXPECT_EQ(barCount(), 1);
    settle(KeyboardBar::kAnimationDuration);
    EXPECT_EQ(barCount(), 0);
}

TEST_F(KeyboardBarTest, WithoutAKeyboardHeightTheBarSitsAtTheBottom)
{
    open();
    tapView(*screen->input);
    settle(KeyboardBar::kAnimationDuration);
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->frame(), (Rect{0, 744, 390, 100}));
    // A touch on the bar, beside its buttons, counts as a touch on the prompt.
    tap({8, 760});
    settle();
    EXPECT_TRUE(screen->input->isFirstResponder());
    // A touch elsewhere ends it.
    tap({195, 500});
    settle(KeyboardBar::kAnimationDuration);
    EXPECT_FALSE(screen->input->isFirstResponder());
    EXPECT_FALSE(bar());
}

TEST_F(KeyboardBarTest, ClearAndPasteActOnTheScreenThatShowsTheBar)
{
    open();
    type("a fox");
    fakes.pasteboard->setString("in snow");
    release(pressDown(*button("pasteB")));
    EXPECT_EQ(prompt(), "a fox, in snow");
    release(pressDown(*button("clearB")));
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(screen->display->text(), kPromptPlaceholder);
    // Editing goes on: the bar's buttons are part of the prompt.
    EXPECT_TRUE(screen->input->isFirstResponder());
}

TEST_F(KeyboardBarTest, ABarOutsideAnyScreenPostsNothing)
{
    open();
    type("kept");
    auto loose = std::make_shared<View>(Rect{0, 0, 390, 844});
    host->window().addSubview(loose);
    Notification show{kKeyboardWillShow, KeyboardInfo{{}, {0, 844, 390, 0}, 0.25}};
    showKeyboardBar(show, *loose);
    settle(KeyboardBar::kAnimationDuration);
    auto looseBar = std::dynamic_pointer_cast<KeyboardBar>(toolBarOf(*loose));
    ASSERT_TRUE(looseBar);
    auto& center = NotificationCenter::defaultCenter();
    center.startRecording();
    KeyboardBar::clearBClick(*loose);
    KeyboardBar::pasteBClick(*loose);
    auto names = center.takeRecordedNames();
    center.stopRecording();
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(prompt(), "kept");
    // From the screen's own view the names carry its identifier.
    center.startRecording();
    KeyboardBar::clearBClick(*screen->view());
    names = center.takeRecordedNames();
    center.stopRecording();
    EXPECT_NE(std::find(names.begin(), names.end(), std::string("clear") + EditingScreen::kIdentifier), names.end());
}

TEST_F(KeyboardBarTest, InANarrowWindowTheButtonsStayOnScreen)
{
    host->window().setSize({320, 568});
    open();
    tapView(*screen->input);
    settle(KeyboardBar::kAnimationDuration);
    ASSERT_TRUE(bar());
    for (const char* id : {"clearB", "doneB", "pasteB"}) {
        SCOPED_TRACE(id);
        Rect f = button(id)->convert(button(id)->bounds(), nullptr);
        EXPECT_GE(f.minX(), 0);
        EXPECT_LE(f.maxX(), 320);
        EXPECT_LE(f.maxY(), 568);
    }
}

} // namespace
} // namespace qm::test
