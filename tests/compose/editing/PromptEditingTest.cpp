// The shared prompt editing through a screen that has only a prompt box: typing against
// the limit, keywords, clear, paste and random samples.

#include "tests/compose/editing/EditingFixture.h"

#include "platform/graphics/Palette.h"

namespace qm::test {
namespace {

const std::string kThumbsUp = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up with a skin tone
// Several code points joined into one visible character; the limit cases below expect the prompt
// to count it as a single character.
const std::string kFamily = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
const std::string kAcute = "\xCC\x81"; // combining acute accent

// Each case types `before`, then `typed`, and checks the input, the model prompt, the edit count
// and the counter. For example, 499 'a' plus "b" makes 500 and is accepted. 500 'a' plus "b" would
// make 501, so the input stays at the 500 'a's and `edits` does not grow.
TEST_F(EditingTest, TypingIsRefusedOnlyPastFiveHundredCharacters)
{
    // `accepted` picks the expected text: `before` + `typed` when true, `before` alone when false.
    struct Case {
        const char* name;
        std::string before; // accepted first
        std::string typed;
        bool accepted;
        size_t count; // characters after the edit
    } cases[] = {
        {"the 500th letter", repeat("a", 499), "b", true, 500},
        {"the 501st letter", repeat("a", 500), "b", false, 500},
        {"emoji with a modifier count once", repeat(kThumbsUp, 499), kThumbsUp, true, 500},
        {"an emoji past the limit", repeat(kThumbsUp, 500), kThumbsUp, false, 500},
        {"a family of four is one character", repeat("a", 499), kFamily, true, 500},
        {"a letter with its accent is one character", repeat("a", 499), "e" + kAcute, true, 500},
        {"an accent joins the last letter", repeat("e", 500), kAcute, true, 500},
        {"501 at once into an empty input", "", repeat("a", 501), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen per case, so text and edit counts from the previous case cannot leak in.
        open();
        // An empty `before` is not typed at all, so the last case starts from the freshly opened,
        // empty input.
        if (!c.before.empty()) {
            type(c.before);
        }
        // `before` must itself be accepted, otherwise the case would measure the wrong edit;
        // ASSERT stops the case here if it was not.
        ASSERT_EQ(prompt(), c.before);
        // `edits` counts runs of the text change. The snapshot makes only the second typing count.
        int editsBefore = screen->edits;
        type(c.typed);
        const std::string expected = c.accepted ? c.before + c.typed : c.before;
        EXPECT_EQ(screen->input->text(), expected);
        EXPECT_EQ(prompt(), expected);
        // A refused edit must not run the text change at all. The count grows by exactly one only
        // when the edit is accepted.
        EXPECT_EQ(screen->edits, editsBefore + (c.accepted ? 1 : 0));
        // The 501-at-once case has count 0 and skips the counter; only its placeholder is checked
        // below.
        if (c.count > 0) {
            EXPECT_EQ(counter(), std::to_string(c.count) + "/500");
        }
        // The display keeps the placeholder when nothing was ever accepted.
        EXPECT_EQ(screen->display->text(), expected.empty() ? std::string(kPromptPlaceholder) : expected);
    }
}

// Non-empty accepted text shows white over the two gradient palette colours. Emptying it through
// real key events turns the text Gray30 on white behind the placeholder, with the counter back at
// 0/500.
TEST_F(EditingTest, AnAcceptedEditColoursTheDisplayAndAnEmptyOneGreysIt)
{
    open();
    type("a fox");
    EXPECT_EQ(screen->display->firstColor(), paletteColor("Gradient_1"));
    EXPECT_EQ(screen->display->secondColor(), paletteColor("Gradient_2"));
    EXPECT_EQ(screen->display->textColor(), Color::white());
    // onKey returns whether a responder handled the key. ASSERT stops here if the input lost focus
    // after typing.
    ASSERT_TRUE(host->onKey("SelectAll"));
    ASSERT_TRUE(host->onKey("Backspace"));
    // Drains the loop so the change made by the keys reaches the display before it is read.
    settle();
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(counter(), "0/500");
    EXPECT_EQ(screen->display->text(), kPromptPlaceholder);
    EXPECT_EQ(screen->display->firstColor(), Color::white());
    EXPECT_EQ(screen->display->textColor(), paletteColor("Gray30"));
}

// "dog", "dog," and "dog  " all end as "dog, cat ", so the comma is not doubled and trailing
// spaces go before the join. The input keeps a trailing space, while the prompt is stored without
// it.
TEST_F(EditingTest, AppendKeywordSeparatesWithACommaUnlessThePromptIsEmptyOrEndsInOne)
{
    struct Case {
        std::string input;
        std::string input_after, prompt_after;
    } cases[] = {
        {"dog", "dog, cat ", "dog, cat"},
        {"dog,", "dog, cat ", "dog, cat"},
        {"dog  ", "dog, cat ", "dog, cat"},
        // An empty input runs the text change last, so the prompt keeps the trailing space.
        {"", "cat ", "cat "},
        {"   ", "cat ", "cat "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("input '" + c.input + "'");
        open();
        // Only the input is set here. The prompt the test reads afterwards is whatever
        // appendKeyword leaves in the model.
        screen->input->setText(c.input);
        screen->appendKeyword("cat");
        EXPECT_EQ(screen->input->text(), c.input_after);
        EXPECT_EQ(prompt(), c.prompt_after);
        EXPECT_EQ(screen->display->text(), c.input_after);
        // The counter must agree with promptLength of the expected prompt, trailing space included
        // in the empty-input cases.
        EXPECT_EQ(counter(), std::to_string(promptLength(c.prompt_after)) + "/500");
    }
}

TEST_F(EditingTest, AChipAppendsItsWordFlashesAndOpensTheKeyboardEvenWhenRefused)
{
    open();
    // Fetches the cell afresh on each call. dynamic_pointer_cast gives null when the row has no
    // cell or it is not a TextCollectionCell, which the ASSERT below catches.
    auto chip = [&](int row) {
        return std::dynamic_pointer_cast<TextCollectionCell>(screen->chips->collectionView().cellForItem({0, row}));
    };
    ASSERT_EQ(screen->chips->items(), (std::vector<std::string>{"neon", "oil paint", "baroque"}));
    ASSERT_TRUE(chip(1));
    // Chip 1 is "oil paint". Tapping it into an empty input appends the word with a trailing space
    // and focuses the input.
    tapView(*chip(1));
    EXPECT_EQ(screen->input->text(), "oil paint ");
    EXPECT_TRUE(screen->input->isFirstResponder());
    // The chip flashes Gray15 right after the tap and is clear again once kChipFlashDuration has
    // passed; the extra 10 ms keeps the check past the end.
    EXPECT_EQ(chip(1)->bigView()->backgroundColor(), paletteColor("Gray15"));
    settle(DiscoverSearchDelegate::kChipFlashDuration + 0.01);
    EXPECT_EQ(chip(1)->bigView()->backgroundColor(), Color::clear());

    // A word that would make 501 characters is refused; the keyboard still opens.
    endEditing(*screen->view());
    settle(1);
    // 495 letters, the ", " separator and "oil paint" would make 506, over the 500 limit.
    const std::string long495 = repeat("a", 495);
    screen->input->setText(long495);
    // The model prompt is set to the same text, so both the input and the prompt can be compared
    // with long495 after the refused tap.
    model->value->setPrompt(long495);
    tapView(*chip(1));
    EXPECT_EQ(screen->input->text(), long495);
    EXPECT_EQ(prompt(), long495);
    EXPECT_TRUE(screen->input->isFirstResponder());
    // The shortest word, "neon", would make 501 as well.
    tapView(*chip(0));
    EXPECT_EQ(prompt(), long495);
}

TEST_F(EditingTest, ChipRowsAreConfiguredForTapsOnly)
{
    open();
    TextCollection& chips = *screen->chips;
    // Selection is off, so a tap only appends the word. multipleIndex holds three entries, one per
    // default chip.
    EXPECT_EQ(chips.collectionMode(), CollectionMode::multiple);
    EXPECT_EQ(chips.collectionPickStyle(), CollectionPickStyle::stroke);
    EXPECT_FALSE(chips.canSelect());
    EXPECT_EQ(chips.cellHugSpace(), 16);
    EXPECT_EQ(chips.font(), Font::system(13, Font::Weight::Medium));
    EXPECT_EQ(chips.multipleIndex().size(), 3u);

    // An empty list gives an empty row.
    open(Variant::promptScreen, {{"inspires", {"x"}}});
    EXPECT_TRUE(screen->chips->items().empty());
    EXPECT_TRUE(screen->chips->collectionView().visibleCells().empty());
}

TEST_F(EditingTest, ClearEmptiesEverythingAndShowsThePlaceholder)
{
    open();
    type("a lighthouse");
    screen->clearPrompt();
    // Waits out kLayoutDuration so the layout started by the clear has finished before colours and
    // texts are read.
    settle(DiscoverSearchDelegate::kLayoutDuration);
    EXPECT_EQ(screen->input->text(), "");
    EXPECT_EQ(screen->display->text(), kPromptPlaceholder);
    EXPECT_EQ(counter(), "0/500");
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(screen->display->textColor(), paletteColor("Gray30"));
}

// A non-empty prompt is trimmed and joined to the pasteboard text with ", ". An empty prompt takes
// the text untrimmed and is the only case that runs the text change. In the long case, 498 'z'
// plus ", " plus "x" gives 501, so the result rolls back to the trimmed "x" from " x ".
TEST_F(EditingTest, PasteJoinsThePasteboardTextToTheTrimmedPrompt)
{
    struct Case {
        const char* name;
        std::optional<std::string> pasteboard;
        std::string input;
        std::string expected; // input and prompt afterwards
        bool textChangeRuns;
    } cases[] = {
        {"joined with a comma", "a b", "  x  ", "x, a b", false},
        {"an empty prompt takes the text as it is", " a b", "", " a b", true},
        {"nothing on the pasteboard", std::nullopt, "x", "x", false},
        {"empty text", "", "x", "x", false},
        {"too long: rolled back to the trimmed prompt", repeat("z", 498), " x ", "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        screen->input->setText(c.input);
        // Input and prompt start equal, so the trimmed prompt the paste joins to is the same text
        // the input shows.
        model->value->setPrompt(c.input);
        if (c.pasteboard)
            fakes.pasteboard->setString(*c.pasteboard);
        else
            fakes.pasteboard->clear();
        // Snapshot so that only a text change run by pastePrompt itself is counted.
        int edits = screen->edits;
        screen->pastePrompt();
        EXPECT_EQ(screen->input->text(), c.expected);
        EXPECT_EQ(prompt(), c.expected);
        EXPECT_EQ(screen->edits, edits + (c.textChangeRuns ? 1 : 0));
    }
    // A paste that fits also runs the prompt panel layout.
    open();
    fakes.pasteboard->setString("a b");
    screen->input->setText("x");
    screen->pastePrompt();
    // panelLayouts counts prompt panel layouts. "x, a b" is 6 characters, hence 6/500.
    EXPECT_EQ(screen->panelLayouts, 1);
    EXPECT_EQ(counter(), "6/500");
}

TEST_F(EditingTest, ARandomSampleFillsThePromptByTheScreensVariant)
{
    // The prompt screen: the prompt first, then the text change, which reads the input.
    open(Variant::promptScreen);
    // scriptedRandom hands out the words queued in `draws` in order, then 0. Word 1 is expected to
    // pick "two owls on a wire".
    draws = {1};
    screen->randomPrompt(nullptr);
    EXPECT_EQ(screen->input->text(), "two owls on a wire ");
    EXPECT_EQ(screen->display->text(), "two owls on a wire ");
    EXPECT_EQ(prompt(), "two owls on a wire ");
    EXPECT_TRUE(screen->input->isFirstResponder());

    // The advanced variant with text already there: the sample replaces it, the prompt
    // ends as the sample itself and the input always takes focus.
    open(Variant::advanced);
    screen->input->setText("x");
    draws = {0};
    screen->randomPrompt(nullptr);
    EXPECT_EQ(screen->input->text(), "a misty harbour at dawn ");
    // Unlike the prompt screen, the advanced variant stores the sample without its trailing space.
    EXPECT_EQ(prompt(), "a misty harbour at dawn");
    EXPECT_TRUE(screen->input->isFirstResponder());
    // Samples are taken whole, beyond the typing limit too.
    const std::string longSample = repeat("w", 600);
    // With a single 600-letter sample, the empty `draws` yields 0 and picks it. The prompt takes
    // all 600 letters although typing stops at 500.
    open(Variant::advanced, {{"inspires", {longSample}}});
    screen->randomPrompt(nullptr);
    EXPECT_EQ(prompt(), longSample);
}

TEST_F(EditingTest, WithoutSamplesTheRandomPromptIsEmptyAndWithAnEmptyListNothingHappens)
{
    // The catalogue has keywords but no inspires list. The random prompt then empties the prompt,
    // and the display falls back to the placeholder.
    open(Variant::advanced, {{"keywords", {"neon"}}});
    screen->input->setText("x");
    model->value->setPrompt("x");
    screen->randomPrompt(nullptr);
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(screen->display->text(), kPromptPlaceholder);

    // An inspires list that exists but is empty leaves input and prompt at "x" and does not focus
    // the input.
    open(Variant::advanced, {{"inspires", {}}});
    screen->input->setText("x");
    model->value->setPrompt("x");
    screen->randomPrompt(nullptr);
    EXPECT_EQ(prompt(), "x");
    EXPECT_EQ(screen->input->text(), "x");
    EXPECT_FALSE(screen->input->isFirstResponder());
}

} // namespace
} // namespace qm::test
