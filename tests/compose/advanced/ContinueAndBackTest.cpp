// Leaving the advanced settings: Continue (pushed) or Apply (presented), Back or Close,
// the seed a run gets, the pages the rows open, the chip rows and the seed's keyboard.

#include "tests/compose/advanced/AdvancedFixture.h"

#include "app/Notifications.h"
#include "platform/graphics/Icons.h"
#include "ui/tags/UICollectionViewSpecial.h"

namespace qm::test {
namespace {

// With an empty prompt Continue only shows its message; calls->opened, which the recorder passed
// in by shared() fills on each result opening, stays empty.
TEST_F(AdvancedTest, ContinueWithoutAPromptOnlyTellsSo)
{
    openPushed();
    tapView(*layout().continueB);
    EXPECT_TRUE(findText("Please enter a prompt to create"));
    EXPECT_TRUE(calls->opened.empty());
}

TEST_F(AdvancedTest, ContinueOpensAResultWithTheChosenSizeAndTheAdvancedPreset)
{
    value().setPrompt("a fox");
    // The two size lists are picked separately: index 2 of the first and index 1 of the second
    // give the 384 by 320 checked below.
    value().imageSize.first->indexSelect = 2;
    value().imageSize.second->indexSelect = 1;
    openPushed();
    tapView(*layout().continueB);
    ASSERT_EQ(calls->opened.size(), 1u);
    // The result is opened from the advanced screen itself, pushed rather than presented modally.
    EXPECT_EQ(calls->opened[0].presenter, screen.get());
    EXPECT_FALSE(calls->opened[0].presentModally);
    EXPECT_EQ(calls->opened[0].animation, ResultAnimation::unlessFlyIn);
    const OpenImageValue& open = *model->openImageValue;
    EXPECT_EQ(open.imageSize, (Size{384, 320}));
    // The prompt travels to the result as its keywords.
    EXPECT_EQ(open.keywords, std::optional<std::string>("a fox"));
    EXPECT_TRUE(open.isGen);
    EXPECT_FALSE(open.isAnimate);
    // Continue clears isQuick, so the run uses the advanced settings.
    EXPECT_FALSE(value().isQuick);

    // With an input picture the result is laid out at the picture's own size.
    value().imageInput = Picture::draw({300, 200}, 1, [](cairo_t* cr) { cairo_paint(cr); });
    tapView(*layout().continueB);
    // The 300 by 200 picture wins over the 384 by 320 picked from the lists.
    EXPECT_EQ(model->openImageValue->imageSize, (Size{300, 200}));
}

TEST_F(AdvancedTest, EachRunGetsANewSeedWhileTheSwitchIsOnAndAnEmptyFieldDrawsOnce)
{
    value().setPrompt("a fox");
    openPushed();
    ASSERT_TRUE(layout().seedSwitch->value());
    // The scripted random source hands out the values in draws in turn, so each run's seed can be
    // predicted.
    draws = {111, 222};
    tapView(*layout().continueB);
    EXPECT_EQ(value().seedNumber, 111);
    // A drawn seed is also written back into the field.
    EXPECT_EQ(layout().seedNumber->text(), "111");
    tapView(*layout().continueB);
    EXPECT_EQ(value().seedNumber, 222);

    // Switch off with an empty field: one draw, kept for the next run.
    tapView(*layout().seedSwitch);
    settle(0.3);
    layout().seedNumber->setText("");
    draws = {333, 444};
    tapView(*layout().continueB);
    // With the switch off, the empty field makes the first run draw 333 and write it into the
    // field; the second run reads 333 from the field, so 444 is never drawn.
    EXPECT_EQ(value().seedNumber, 333);
    EXPECT_EQ(layout().seedNumber->text(), "333");
    tapView(*layout().continueB);
    EXPECT_EQ(value().seedNumber, 333);
}

TEST_F(AdvancedTest, PushedBackGoesBackToThePreviousScreen)
{
    openPushed();
    // Set beforehand so the test can see Back clear it.
    model->openImageValue->isGen = true;
    tapView(*layout().backB);
    settle(1);
    EXPECT_EQ(navigation->topViewController(), base.get());
    EXPECT_FALSE(model->openImageValue->isGen);
    // One entry per leave, false because the screen was pushed rather than opened from a result.
    EXPECT_EQ(calls->advancedFromResult, (std::vector<bool>{false}));
}

TEST_F(AdvancedTest, PresentedItClosesAndApplyAsksTheResultToRunAgain)
{
    value().setPrompt("a fox");
    openPresented();
    EXPECT_EQ(screen->continue_apply()->text(), "Apply");
    EXPECT_TRUE(screen->close_back()->image().isSameAs(Icons::shared().named("Close", {24, 24}, 2)));

    auto& center = NotificationCenter::defaultCenter();
    // Recording lets the test count the notification names posted between steps.
    center.startRecording();
    tapView(*layout().continueB);
    auto names = center.takeRecordedNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "apply.generate"), 0) << "only once it has gone";
    // Settling lets the dismissal finish, after which apply.generate has been posted exactly once.
    settle(1);
    names = center.takeRecordedNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "apply.generate"), 1);
    EXPECT_FALSE(base->presentedViewController());
    // Apply opens no result itself; the run is left to whoever hears apply.generate.
    EXPECT_TRUE(calls->opened.empty());

    // Close goes without asking for a run.
    openPresented();
    tapView(*layout().backB);
    settle(1);
    names = center.takeRecordedNames();
    // Recording stops before the last checks so the default center does not keep recording past
    // this test.
    center.stopRecording();
    EXPECT_EQ(std::count(names.begin(), names.end(), "apply.generate"), 0);
    EXPECT_FALSE(base->presentedViewController());
}

TEST_F(AdvancedTest, RowsAndButtonsOpenTheirPages)
{
    // registerDouble counts in the matching variable how many times each DiscoverPopPage kind is
    // built.
    int size = 0, upload = 0, guides = 0, style = 0, colors = 0;
    registerDouble("DiscoverPopPage", "imageSize", size);
    registerDouble("DiscoverPopPage", "upload", upload);
    registerDouble("DiscoverPopPage", "guides", guides);
    registerDouble("DiscoverPopPage", "style", style);
    registerDouble("DiscoverPopPage", "colors", colors);
    openPushed();
    struct Case {
        std::shared_ptr<View> control;
        int* made;
    } cases[] = {{layout().sizeRow, &size},    {layout().uploadRow, &upload}, {layout().guidesB, &guides},
                 {layout().styleB, &style},    {layout().colorsB, &colors}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->restorationIdentifier());
        tapView(*c.control);
        EXPECT_EQ(*c.made, 1);
        ASSERT_TRUE(navigation->presentedViewController());
        // Dismissing before the next tap leaves nothing presented, so each page found afterwards
        // belongs to its own control.
        navigation->presentedViewController()->dismiss(false);
        settle(1);
    }
}

TEST_F(AdvancedTest, StylePicksAndChipsAppendToThePrompt)
{
    openPushed();
    auto list = Datas<DiscoverValue::StyleItem>::create({{std::nullopt, "Ink"}, {std::nullopt, "Neon"}}, 0);
    // The selection order, not the list order, decides the text: indices 1 then 0 give "Neon,
    // Ink".
    list->multiIndexSelect = {1, 0};
    notes::post(notes::discoverStyle, notes::StyleList(list));
    EXPECT_EQ(value().prompt(), "Neon, Ink");
    // Item 1 of section 0 in the second chip row is "misty", the second entry of keywords_2 as the
    // fixture set it up.
    auto chip = std::dynamic_pointer_cast<TextCollectionCell>(layout().keywords_2->collectionView().cellForItem({0, 1}));
    ASSERT_TRUE(chip);
    tapView(*chip);
    // A chip is appended after a comma and a space, and the prompt input takes focus.
    EXPECT_EQ(value().prompt(), "Neon, Ink, misty");
    EXPECT_TRUE(layout().promptBox->input->isFirstResponder());
}

TEST_F(AdvancedTest, ScrollingOneChipRowMovesTheOtherTwo)
{
    openPushed();
    TextCollection& middle = *layout().keywords_2;
    Point from = centerOf(middle);
    // Dragging 240 points to the left scrolls the middle row; settling lets its deceleration end
    // before the offsets are compared.
    drag({from.x + 120, from.y}, {from.x - 120, from.y});
    settle(2);
    const double moved = middle.collectionView().contentOffset().x;
    // Guards against a drag that did not scroll, which would make the equal offsets below
    // trivially true.
    ASSERT_GT(moved, 50);
    EXPECT_EQ(layout().keywords_1->collectionView().contentOffset().x, moved);
    EXPECT_EQ(layout().keywords_3->collectionView().contentOffset().x, moved);
}

TEST_F(AdvancedTest, TheFormMakesRoomForTheSeedsKeyboardAndGivesItBack)
{
    Keyboard::shared().setHeight(300);
    openPushed();
    tapView(*layout().seedSwitch); // off: the field takes input
    settle(0.3);
    ScrollView& form = *layout().scrollV;
    // Bring the seed row into view first, as a user would.
    form.setContentOffset({0, form.contentSize().height - form.bounds().height()});
    settle();
    const double before = form.contentOffset().y;
    tapView(*layout().seedNumber);
    ASSERT_TRUE(layout().seedNumber->isFirstResponder());
    // isKeyboardToggle reports that the form has made room for the keyboard.
    EXPECT_TRUE(screen->isKeyboardToggle());
    // gap is the layout height left below the form, less 60; the form is expected to scroll by the
    // 300-point keyboard minus that gap.
    const double gap = layout().bounds().height() - form.frame().maxY() - 60;
    EXPECT_DOUBLE_EQ(form.contentOffset().y - before, 300 - gap);

    // Moving to the prompt gives the room back.
    ASSERT_TRUE(layout().promptBox->input->becomeFirstResponder());
    settle(0.5);
    EXPECT_FALSE(screen->isKeyboardToggle());
    // Giving the room back restores the exact offset from before the seed was tapped.
    EXPECT_DOUBLE_EQ(form.contentOffset().y, before);
}

} // namespace
} // namespace qm::test
