// The prompt screen: its prompt, chips and keyboard, the options it opens and the quick
// generation, driven by touches and typing.

#include "tests/compose/prompt/PromptScreenFixture.h"

#include "app/Notifications.h"
#include "compose/editing/KeyboardBar.h"
#include "platform/graphics/Palette.h"
#include "ui/grid/ImageCollection.h"

namespace qm::test {
namespace {

// Opening alone must leave an empty counter out of 500 and the placeholder in the Gray30 palette
// color. It must also leave the screen loaded under the identifier "discover" with every listed
// control findable. The streamed id names whichever control is missing.
TEST_F(PromptScreenTest, OpensWithThePlaceholderAndAnEmptyCounter)
{
    open();
    EXPECT_EQ(counter(), "0/500");
    EXPECT_EQ(layout().promptBox->display->text(), kPromptPlaceholder);
    EXPECT_EQ(layout().promptBox->display->textColor(), paletteColor("Gray30"));
    EXPECT_TRUE(screen->didLoad());
    EXPECT_EQ(screen->restorationIdentifier(), "discover");
    for (const char* id : {"discover", "promptInput", "promptDisplay", "wordsCount", "keywordsCol", "advancedB",
                           "createB", "clearWordsB", "ideasB", "styleB", "settingsB", "discoverPages", "page0",
                           "page1", "discoverCol"})
        EXPECT_TRUE(find(id)) << id;
}

TEST_F(PromptScreenTest, OnboardingIsPresentedAtTheFirstAppearanceUntilItWasCompleted)
{
    // The double registered under "Onboarding"/"1" adds one to this counter each time the screen
    // builds it, so the count tells how often onboarding was asked for.
    int onboardings = 0;
    registerDouble("Onboarding", "1", onboardings);
    open(false);
    // The first appearance runs during settle, so the count is read only after the clock has
    // moved.
    settle(1);
    EXPECT_EQ(onboardings, 1);
    EXPECT_TRUE(navigation->presentedViewController());
    // Later appearances do not ask again.
    navigation->presentedViewController()->dismiss(false);
    // Dismissing makes the screen appear again; the count must still be one.
    settle(1);
    EXPECT_EQ(onboardings, 1);

    // Once completed, it stays away.
    onboardings = 0;
    open(true);
    settle(1);
    EXPECT_EQ(onboardings, 0);
}

TEST_F(PromptScreenTest, TypingCountsCharactersAndScrollsTheSamplesBackToTheirTop)
{
    open();
    ImageCollection& grid = *layout().discoverCol;
    // The grid's content starts under the prompt panel, so its top offset is the negative of its
    // top inset, which is the panel's height plus collectionSpacing.
    const double top = -grid.topInset();
    EXPECT_EQ(grid.contentOffset().y, top);
    EXPECT_EQ(grid.topInset(), layout().promptView->bounds().height() + screen->collectionSpacing);

    // Moving the finger from y 800 up to 300 scrolls the grid 500 points; more than 400 must
    // remain after the deceleration settles.
    drag({195, 800}, {195, 300});
    settle(3);
    ASSERT_GT(grid.contentOffset().y, top + 400) << "the grid scrolled";
    // The panel rode up with the grid, out of sight.
    EXPECT_LT(layout().promptView->frame().maxY(), 0);

    drag({195, 300}, {195, 800});
    settle(3);
    // "a fox in snow" has 13 characters, hence "13/500". Typing must also bring the grid back to
    // its top and the panel back to y 0.
    type("a fox in snow");
    EXPECT_EQ(prompt(), "a fox in snow");
    EXPECT_EQ(counter(), "13/500");
    EXPECT_EQ(grid.contentOffset().y, -grid.topInset());
    EXPECT_EQ(layout().promptView->frame().y(), 0);

    // A change made elsewhere (another screen applying settings) shows here too.
    model->discover->value->setPrompt("");
    EXPECT_EQ(counter(), "0/500");
    EXPECT_EQ(input().text(), "");
    EXPECT_EQ(layout().promptBox->display->text(), kPromptPlaceholder);
}

TEST_F(PromptScreenTest, TheBoxGrowsWithTheTextToSixLinesAndThenScrolls)
{
    open();
    // The box's height at opening counts as three lines; six lines are later expected at about
    // twice this.
    const double threeLines = layout().promptBox->frame().height();
    const double panel = layout().promptView->bounds().height();
    // words(n) joins n copies of "lantern" with single spaces, giving 7n + n - 1 characters: 20
    // gives 159 and 60 gives 479.
    auto words = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? " " : "") + std::string("lantern");
        return text;
    };
    type(words(20)); // about four lines
    const double grown = layout().promptBox->frame().height();
    EXPECT_GT(grown, threeLines);
    EXPECT_LT(grown, threeLines * 2);
    // The panel grows by the same amount as the box, within half a point, and the grid's inset
    // follows the new panel height.
    EXPECT_NEAR(layout().promptView->bounds().height() - panel, grown - threeLines, 0.5);
    EXPECT_EQ(layout().discoverCol->topInset(), layout().promptView->bounds().height() + screen->collectionSpacing);

    // Selecting all makes the next typing replace the 159 characters instead of appending to them.
    ASSERT_TRUE(host->onKey("SelectAll"));
    type(words(60)); // 479 characters, well past six lines
    ASSERT_EQ(promptLength(prompt()), 479u);
    const double sixLines = layout().promptBox->frame().height();
    // From six lines on, the box stops growing, staying within a point of twice its three-line
    // height, and scrolls its text instead.
    EXPECT_NEAR(sixLines, threeLines * 2, 1);
    // The caret, at the end, is in view.
    PromptBox& box = *layout().promptBox;
    const Rect caret = box.input->caretRect();
    // The caret must lie inside the scroll view's visible band, with half a point of tolerance on
    // each edge.
    EXPECT_GE(caret.minY(), box.scroll->contentOffset().y - 0.5);
    EXPECT_LE(caret.maxY(), box.scroll->contentOffset().y + box.scroll->bounds().height() + 0.5);
}

TEST_F(PromptScreenTest, ChipsAndStylePicksAppendWithTheSeparatorRules)
{
    open();
    auto chip = [&](int row) {
        // The cast yields null for a cell that is not a TextCollectionCell, which the ASSERT below
        // guards against.
        return std::dynamic_pointer_cast<TextCollectionCell>(layout().keywordsCol->collectionView().cellForItem({0, row}));
    };
    ASSERT_TRUE(chip(1));
    tapView(*chip(1));
    // A chip tapped into an empty prompt becomes the whole prompt with no separator. The next tap
    // appends after ", ", and tapping focuses the input.
    EXPECT_EQ(prompt(), "oil paint");
    EXPECT_TRUE(input().isFirstResponder());
    tapView(*chip(0));
    EXPECT_EQ(prompt(), "oil paint, neon");

    // The style page posts its list with the picks in the order they were made; it clears
    // them right after, so they are read during the post.
    auto styles = model->discover->styles;
    auto list = Datas<DiscoverValue::StyleItem>::create(
        {{std::nullopt, "Baroque"}, {std::nullopt, "Ink"}, {std::nullopt, "Neon"}}, 0);
    // The picks Neon then Baroque are appended in pick order, keeping their case, even though
    // "neon" is already present.
    list->multiIndexSelect = {2, 0};
    notes::post(notes::discoverStyle, notes::StyleList(list));
    list->multiIndexSelect.clear();
    EXPECT_EQ(prompt(), "oil paint, neon, Neon, Baroque");
    // "oil paint" is 9 characters; ", neon" and ", Neon" add 6 each and ", Baroque" adds 9, making
    // 30.
    EXPECT_EQ(counter(), "30/500");
}

TEST_F(PromptScreenTest, ClearAndDiceWorkWhileTypingAndATouchElsewhereClosesTheKeyboard)
{
    open();
    type("a lighthouse");
    tapView(*layout().clearWordsB);
    settle(0.5);
    EXPECT_EQ(prompt(), "");
    EXPECT_TRUE(input().isFirstResponder()) << "clear keeps the keyboard";

    // Fixing the draw makes the ideas button's pick known in advance.
    draws = {1};
    tapView(*layout().ideasB);
    settle(0.5);
    EXPECT_EQ(prompt(), "two owls on a wire");
    EXPECT_EQ(input().text(), "two owls on a wire");
    EXPECT_TRUE(input().isFirstResponder());

    // Over the header: outside everything that keeps the keyboard.
    tap({195, 20});
    // Waiting out the keyboard bar's animation lets both the resignation and the bar's removal
    // finish before checking.
    settle(KeyboardBar::kAnimationDuration);
    EXPECT_FALSE(input().isFirstResponder());
    EXPECT_FALSE(toolBarOf(*screen->view()));
}

TEST_F(PromptScreenTest, TheKeyboardBarsClearAndPasteActOnThePrompt)
{
    open();
    type("a fox");
    // The bar's buttons, such as pasteB, exist only after its animation, so settling comes before
    // find.
    settle(KeyboardBar::kAnimationDuration);
    fakes.pasteboard->setString("in snow");
    View* pasteB = find("pasteB");
    ASSERT_TRUE(pasteB);
    tapView(*pasteB);
    EXPECT_EQ(prompt(), "a fox, in snow");
    // Pasting follows the chip rule: ", " then the pasteboard text, giving 5 + 2 + 7 = 14
    // characters.
    EXPECT_EQ(counter(), "14/500");
    tapView(*find("clearB"));
    EXPECT_EQ(prompt(), "");
}

TEST_F(PromptScreenTest, CreateWithoutAPromptOnlyTellsSo)
{
    open();
    tapView(*layout().createB);
    EXPECT_TRUE(findText("Please enter a prompt to create"));
    EXPECT_TRUE(calls->opened.empty());
    // A refused create must leave isGen unset as well as open nothing.
    EXPECT_FALSE(model->openImageValue->isGen);
    settle(3);
    EXPECT_FALSE(findText("Please enter a prompt to create")) << "the message goes away";
}

TEST_F(PromptScreenTest, CreateOpensAQuickResultAtTheDefaultSize)
{
    open();
    // The size page's choice does not apply to the quick preset.
    model->discover->value->imageSize.first->indexSelect = 2;
    model->discover->value->imageSize.second->indexSelect = 1;
    model->discover->value->isQuick = false;
    // A leftover picture is placed first, so the test can check that create empties the images.
    model->openImageValue->images = {Picture()};
    type("a fox");
    tapView(*layout().createB);

    ASSERT_EQ(calls->opened.size(), 1u);
    EXPECT_EQ(calls->opened[0].presenter, screen.get());
    EXPECT_FALSE(calls->opened[0].presentModally);
    EXPECT_EQ(calls->opened[0].animation, ResultAnimation::unlessFlyIn);
    EXPECT_FALSE(calls->opened[0].isAgain);
    EXPECT_FALSE(calls->opened[0].isOnboarding);
    // This local named open hides the fixture's open() for the rest of the test.
    const OpenImageValue& open = *model->openImageValue;
    EXPECT_EQ(open.frame, Rect{});
    EXPECT_TRUE(open.images.empty());
    EXPECT_EQ(open.keywords, std::optional<std::string>("a fox"));
    EXPECT_EQ(open.imageSize, (Size{512, 512}));
    EXPECT_FALSE(open.isAnimate);
    EXPECT_TRUE(open.isGen);
    EXPECT_TRUE(model->discover->value->isQuick);
}

TEST_F(PromptScreenTest, OptionButtonsOpenTheirScreens)
{
    int advanced = 0, style = 0, settings = 0;
    registerDouble("DiscoverAdvanced", "advanced", advanced);
    // Two doubles share "DiscoverPopPage" and differ only by key, so each counter tells which page
    // the button asked for.
    registerDouble("DiscoverPopPage", "style", style);
    registerDouble("DiscoverPopPage", "settings", settings);
    open();

    tapView(*layout().styleB);
    EXPECT_EQ(style, 1);
    ASSERT_TRUE(navigation->presentedViewController());
    // Dismissing and settling between buttons means each tap is checked with nothing presented.
    navigation->presentedViewController()->dismiss(false);
    settle(1);

    tapView(*layout().settingsB);
    EXPECT_EQ(settings, 1);
    ASSERT_TRUE(navigation->presentedViewController());
    navigation->presentedViewController()->dismiss(false);
    settle(1);

    tapView(*layout().advancedB);
    settle(1);
    EXPECT_EQ(advanced, 1);
    // The advanced button pushes instead of presenting, so the stack grows to two with the
    // double's name, registration and key joined by "/", on top.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(static_cast<ScreenDouble*>(navigation->topViewController())->name, "DiscoverAdvanced/advanced");
}

// With no doubles registered, the option taps must neither present nor push anything.
TEST_F(PromptScreenTest, AnOptionWithoutItsScreenDoesNothing)
{
    open();
    tapView(*layout().styleB);
    tapView(*layout().advancedB);
    settle(1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
} // namespace qm::test
