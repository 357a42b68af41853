// The advanced settings' controls: what they show, the slider pop-overs and their ends,
// the sampler list, and the seed field with its switch and paste rule.

#include "tests/compose/advanced/AdvancedFixture.h"

#include "app/Notifications.h"
#include "compose/editing/KeyboardBar.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"
#include "ui/menus/DiscoverDrop.h"

namespace qm::test {
namespace {

// A zero seed is set to check that it shows as an empty field.
TEST_F(AdvancedTest, ShowsTheCurrentSettings)
{
    value().seedNumber = 0;
    value().step = 42;
    value().sampling = "euler_a";
    value().imageSize.first->indexSelect = 2;
    value().imageSize.second->indexSelect = 1;
    value().setPrompt("a fox");
    openPushed();
    // The strength of 7 is the value's own starting strength, as this test never sets it.
    EXPECT_EQ(screen->promptStrength()->text(), "7");
    EXPECT_EQ(screen->numberOfSteps()->text(), "42");
    EXPECT_EQ(screen->samplingName()->text(), "euler_a");
    EXPECT_EQ(screen->imageSize()->text(), "384x320");
    EXPECT_EQ(screen->seedNumber()->text(), "") << "a zero seed shows as an empty field";
    EXPECT_TRUE(screen->imageInput()->image().isSameAs(Icons::shared().named("NoImage", {40, 40}, 2)));
    EXPECT_EQ(screen->searchTextOnEdit()->text(), "a fox");
    // "a fox" is 5 characters of the 500 allowed.
    EXPECT_EQ(screen->wordsCount()->text(), "5/500");
    // Random seeds by default: the field is read-only and grey.
    EXPECT_TRUE(screen->seedSwicth()->value());
    EXPECT_FALSE(screen->seedNumber()->isEditable());
    EXPECT_EQ(screen->seedNumber()->textColor(), paletteColor("Gray30"));
    EXPECT_EQ(screen->continue_apply()->text(), "Continue");
    // Each of these identifiers must be findable on the opened screen.
    for (const char* id : {"advanced", "promptInput", "promptDisplay", "wordsCount", "keywords_1", "keywords_2",
                           "keywords_3", "backB", "continueB", "promptStrengthRow", "stepsRow", "samplerRow",
                           "sizeRow", "uploadRow", "seedNumber", "seedSwitch", "guidesB", "styleB", "colorsB",
                           "ideasB", "clearWordsB"})
        EXPECT_TRUE(find(id)) << id;

    // Pages announce their changes; the rows follow.
    value().imageSize.first->indexSelect = 0;
    // Index 0 of the first size list gives a width of 256, so the row reads 256x320 after the
    // post.
    notes::post(notes::discoverImageSize);
    EXPECT_EQ(screen->imageSize()->text(), "256x320");
    Picture input = Picture::draw({30, 20}, 1, [](cairo_t* cr) { cairo_paint(cr); });
    value().imageInput = input;
    notes::post(notes::discoverInputImage);
    // The row shows the posted input picture itself.
    EXPECT_TRUE(screen->imageInput()->image().isSameAs(input));
}

TEST_F(AdvancedTest, SliderEndsAreZeroAndTwentyForStrengthAndTwentyAndFiftyForSteps)
{
    openPushed();
    struct Case {
        const char* row;
        std::function<TextGradient*()> label;
        std::function<int64_t()> setting;
        int64_t left, right;
    } cases[] = {
        {"promptStrengthRow", [&] { return screen->promptStrength(); }, [&] { return value().promptStrength; }, 0, 20},
        {"stepsRow", [&] { return screen->numberOfSteps(); }, [&] { return value().step; }, 20, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(find(c.row));
        // The cast relies on both row identifiers naming OptionRow views.
        auto& row = static_cast<OptionRow&>(*find(c.row));
        tapView(row);
        settle(0.3);
        ASSERT_TRUE(popover());
        EXPECT_EQ(row.box->firstColor(), paletteColor("Gradient_1")) << "the row's frame lights up";
        // A 600-point drag goes past either end, so the setting lands on the slider's bound.
        dragThumbTo(false);
        EXPECT_EQ(c.setting(), c.left);
        EXPECT_EQ(c.label()->text(), std::to_string(c.left));
        dragThumbTo(true);
        EXPECT_EQ(c.setting(), c.right);
        EXPECT_EQ(c.label()->text(), std::to_string(c.right));
        // A touch outside closes the pop-over and the frame goes back to its stroke.
        tapView(*layout().titleLabel);
        settle(0.5);
        EXPECT_FALSE(popover());
        EXPECT_EQ(row.box->firstColor(), paletteColor("Stroke"));
    }
}

TEST_F(AdvancedTest, TheSliderOpensAtTheCurrentValue)
{
    value().step = 35;
    openPushed();
    tapView(*layout().stepsRow);
    settle(0.3);
    ASSERT_TRUE(popover());
    // (35 - 20) / 30 of the way.
    EXPECT_DOUBLE_EQ(popover()->slider->value(), 0.5);
    // 31 stops are one per whole step from 20 to 50 inclusive: 50 - 20 + 1.
    EXPECT_EQ(popover()->slider->valueSnapCount, 31);
    // The pop-over's label carries the steps help text.
    EXPECT_EQ(popover()->label->text(), DiscoverAdvanced::kStepsHelp);
}

TEST_F(AdvancedTest, TheSamplerListSetsTheSamplerOrLeavesItWhenClosedWithoutAChoice)
{
    openPushed();
    tapView(*layout().samplerRow);
    settle(0.3);
    View* ddim = findText("ddim");
    ASSERT_TRUE(ddim);
    tapView(*ddim);
    settle(0.5);
    EXPECT_EQ(value().sampling, "ddim");
    // ddim is the third catalogue entry, so the list index becomes 2 along with the name.
    EXPECT_EQ(model->discover->samplings->indexSelect, 2);
    EXPECT_EQ(screen->samplingName()->text(), "ddim");
    // After a choice the row's frame returns to its stroke colour.
    EXPECT_EQ(layout().samplerRow->box->firstColor(), paletteColor("Stroke"));

    tapView(*layout().samplerRow);
    settle(0.3);
    ASSERT_TRUE(findText("euler_a"));
    tapView(*layout().titleLabel);
    settle(0.5);
    EXPECT_FALSE(findText("euler_a"));
    // Closing the list by touching the title keeps the earlier ddim.
    EXPECT_EQ(value().sampling, "ddim");
}

// After a result's settings were applied the sampler name can differ from the list's
// selection; the list checks the sampler the row shows.
TEST_F(AdvancedTest, TheSamplerListChecksTheSamplerShown)
{
    struct Case {
        const char* sampling;
        int indexSelect;
        int checked;
    };
    // ddim with index 0 checks row 2 because the shown name wins; an unknown name checks the
    // list's own index 1.
    for (const Case& c : {Case{"ddim", 0, 2}, Case{"euler_a", 1, 1}, Case{"unknown_sampler", 1, 1}}) {
        SCOPED_TRACE(c.sampling);
        value().sampling = c.sampling;
        model->discover->samplings->indexSelect = c.indexSelect;
        openPushed();
        EXPECT_EQ(screen->samplingName()->text(), c.sampling);
        tapView(*layout().samplerRow);
        settle(0.3);
        std::shared_ptr<DiscoverDrop> drop;
        for (const auto& child : screen->view()->subviews())
            if (auto d = std::dynamic_pointer_cast<DiscoverDrop>(child))
                drop = d;
        ASSERT_TRUE(drop);
        // previousSelect is the row the list shows as checked when opened.
        EXPECT_EQ(drop->previousSelect, c.checked);
        tapView(*layout().titleLabel);
        settle(0.5);
        // Closing without a choice leaves both as they were.
        EXPECT_EQ(value().sampling, c.sampling);
        EXPECT_EQ(model->discover->samplings->indexSelect, c.indexSelect);
    }
}

TEST_F(AdvancedTest, TheSeedFieldTakesDigitsAndPastesOnlyWholeNumbers)
{
    openPushed();
    tapView(*layout().seedSwitch);
    settle(0.3);
    EXPECT_FALSE(value().isSeedAuto);
    EXPECT_TRUE(layout().seedNumber->isEditable());
    // Once editable the field turns white, against its grey while read-only.
    EXPECT_EQ(layout().seedNumber->textColor(), Color::white());

    tapView(*layout().seedNumber);
    ASSERT_TRUE(layout().seedNumber->isFirstResponder());
    // Selecting all first makes "1" replace whatever the field held.
    ASSERT_TRUE(host->onKey("SelectAll"));
    typeText("1");
    EXPECT_EQ(value().seedNumber, 1);
    // Lets the keyboard bar finish appearing before its paste and clear buttons are tapped.
    settle(KeyboardBar::kAnimationDuration);

    struct Case {
        const char* pasted;
        const char* field;
    } cases[] = {
        {"0042", "142"},    // leading zeros go
        {"12a", "142"},     // not a number: nothing
        {"+7", "1427"},     // the sign goes
        {"", "1427"},
        {"3.5", "1427"},
    };
    // Pastes append at the end of the field: from "1", "0042" adds 42 to give "142", "12a" is
    // refused, "+7" adds 7 to give "1427", and the empty and decimal pastes are refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        fakes.pasteboard->setString(c.pasted);
        tapView(*find("pasteB"));
        EXPECT_EQ(layout().seedNumber->text(), c.field);
        // The setting follows the field after every paste, refused or not.
        EXPECT_EQ(value().seedNumber, std::stoll(c.field));
    }
    EXPECT_EQ(value().prompt(), "") << "the prompt is left alone";

    // The bar's Clear empties the field, not the prompt.
    value().setPrompt("kept");
    tapView(*find("clearB"));
    EXPECT_EQ(layout().seedNumber->text(), "");
    // Clear empties only the seed field.
    EXPECT_EQ(value().prompt(), "kept");

    // Typed text is read as a number, truncated; anything else is seed 0.
    typeText("12.9");
    EXPECT_EQ(value().seedNumber, 12);
    ASSERT_TRUE(host->onKey("SelectAll"));
    typeText("x1");
    // After selecting all, typing "x1" leaves no number to read, so the seed is 0.
    EXPECT_EQ(value().seedNumber, 0);
}

TEST_F(AdvancedTest, SeedNumbersReadAsThePlatformReadsThem)
{
    struct Case {
        const char* text;
        int64_t seed;
    } cases[] = {{"", 0}, {"42", 42}, {"-3", -3}, {"12.9", 12}, {"abc", 0}, {"1-3", 0}, {"99999999999999999999", 9200000000000000000}};
    // numberFromText is static and checked here without a screen; "-3" keeps its sign, while "1-3"
    // gives 0 although it starts with a digit.
    for (const auto& c : cases)
        EXPECT_EQ(DiscoverAdvanced::numberFromText(c.text), c.seed) << c.text;
}

} // namespace
} // namespace qm::test
