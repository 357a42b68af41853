/*
 * Tests how taps on the tag control move the selection, what its delegate hears, and how each chip
 * is drawn in each mode and style. Each test uses the TagTest fixture: `show` loads words,
 * configures mode, style and starting selection, then attaches the logging delegate, and `tapChip`
 * sends a real press and release at a chip's centre and lets the virtual clock settle. The fixture
 * below gives every positive and negative colour its own value, so any chip drawn in the wrong
 * state fails on a colour comparison. Events are compared through `log->take()`, which drops
 * scroll reports and clears the log between steps.
 */
#include "tests/ui/tags/TagFixture.h"

namespace qm::test {
namespace {

// Six colours that never equal each other, so fill, stroke and text in either state cannot match
// by chance.
const Color kFillOn = Color::rgb(0.9, 0.2, 0.3);
const Color kFillOff = Color::rgb(0.1, 0.1, 0.4);
const Color kStrokeOn = Color::rgb(1, 0.8, 0);
const Color kStrokeOff = Color::rgb(0.3, 0.3, 0.3);
const Color kTextOn = Color::rgb(0, 1, 0);
const Color kTextOff = Color::rgb(0.6, 0.6, 0.6);

class TagSelectionTest : public TagTest {
protected:
    // The base SetUp runs first because it creates `tags`, and the colours are set before any test
    // calls `show`, so they are in place before any chip is configured.
    void SetUp() override
    {
        TagTest::SetUp();
        tags->setItemColorPositive(kFillOn);
        tags->setItemColorNegative(kFillOff);
        tags->setStrokeColorPositive(kStrokeOn);
        tags->setStrokeColorNegative(kStrokeOff);
        tags->setTintColorPositive(kTextOn);
        tags->setTintColorNegative(kTextOff);
    }
};

TEST_F(TagSelectionTest, SingleModeTapsMoveTheSelectionAndReportOnlyChanges)
{
    // Five chips, single mode, row 1 selected at the start.
    show(words(5), CollectionMode::single, CollectionPickStyle::split, {0, 1});
    struct Step {
        int tap;
        std::vector<std::string> events;
        int selected;
    };
    // Each step gives the row tapped, the events that tap must log, and the row that must be
    // selected afterwards; tapping 3 a second time checks that single mode reports only real
    // changes.
    const Step steps[] = {
        {3, {"single 3"}, 3},
        {3, {}, 3}, // the selected chip: nothing
        {0, {"single 0"}, 0},
        {1, {"single 1"}, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE("tap " + std::to_string(s.tap));
        tapChip(s.tap);
        EXPECT_EQ(log->take(), s.events);
        EXPECT_EQ(tags->singleIndex(), (IndexPath{0, s.selected}));
        // Every row is checked, not only the tapped one, so the chip that lost the selection must
        // also return to the off colours.
        for (int row = 0; row < 5; ++row) {
            bool on = row == s.selected;
            EXPECT_EQ(chip(row)->bigView()->backgroundColor(), on ? kFillOn : kFillOff) << "row " << row;
            EXPECT_EQ(chip(row)->label()->textColor(), on ? kTextOn : kTextOff) << "row " << row;
        }
    }
}

TEST_F(TagSelectionTest, MultipleModeKeepsRowsAscendingAndReportsEveryChange)
{
    show(words(4), CollectionMode::multiple, CollectionPickStyle::split);
    struct Step {
        int tap;
        std::string event;
        std::vector<int> selected;
    };
    // Tapping 3 and then 1 logs "1,3", not "3,1", so reported rows are ascending whatever the tap
    // order; tapping a selected row removes it, and the last step empties the set, logged as a
    // bare "multiple".
    const Step steps[] = {
        {3, "multiple 3", {3}},
        {1, "multiple 1,3", {1, 3}},
        {2, "multiple 1,2,3", {1, 2, 3}},
        {3, "multiple 1,2", {1, 2}},
        {1, "multiple 2", {2}},
        {2, "multiple", {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE("tap " + std::to_string(s.tap));
        tapChip(s.tap);
        // Exactly one event per tap, including the tap that leaves the set empty.
        EXPECT_EQ(log->take(), std::vector<std::string>{s.event});
        std::vector<int> rows;
        // Only the item of each IndexPath is kept, so the order as well as the content is
        // compared.
        for (const auto& ip : tags->multipleIndex())
            rows.push_back(ip.item);
        EXPECT_EQ(rows, s.selected);
        for (int row = 0; row < 4; ++row) {
            bool on = std::find(s.selected.begin(), s.selected.end(), row) != s.selected.end();
            EXPECT_EQ(chip(row)->bigView()->backgroundColor(), on ? kFillOn : kFillOff) << "row " << row;
        }
    }
}

TEST_F(TagSelectionTest, WithoutSelectingATapOnlyReportsTheRow)
{
    // Selection is switched off before `show`; row 1 starts in the multiple set.
    tags->setCanSelect(false);
    show(words(4), CollectionMode::multiple, CollectionPickStyle::stroke, {0, 1}, {{0, 1}});
    // Fill, border and text colour are packed into one tuple, so the whole look is compared in one
    // expectation before and after the taps.
    auto before = [&](int row) {
        auto c = chip(row);
        return std::tuple(c->bigView()->backgroundColor(), c->bigView()->layer().borderColor(), c->label()->textColor());
    };
    auto look2 = before(2), look1 = before(1);
    tapChip(2);
    tapChip(1);
    // Even in multiple mode, a tap without selection is reported through the single callback, and
    // the multiple set stays at row 1.
    EXPECT_EQ(log->take(), (std::vector<std::string>{"single 2", "single 1"}));
    EXPECT_EQ(tags->multipleIndex(), (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(before(2), look2);
    EXPECT_EQ(before(1), look1);
}

TEST_F(TagSelectionTest, ConfigureReportsBothSelectionsWhenADelegateIsSet)
{
    // The delegate is attached before `configure`, the opposite of `show`, so configure's report
    // can be observed.
    tags->setItems(words(6), {}, {});
    tags->setDelegate(log);
    tags->configure(CollectionMode::multiple, CollectionPickStyle::stroke, {0, 2}, {{0, 4}, {0, 1}});
    // Both selections are reported, and the multiple one keeps the order it was passed, {4, 1},
    // unsorted.
    EXPECT_EQ(log->take(), (std::vector<std::string>{"single 2", "multiple 4,1"}));
    EXPECT_EQ(tags->collectionMode(), CollectionMode::multiple);
    EXPECT_EQ(tags->collectionPickStyle(), CollectionPickStyle::stroke);
    // The owners' order (delegate last) reports nothing.
    auto quiet = std::make_shared<TextCollection>();
    quiet->setItems(words(2), {}, {});
    quiet->configure(CollectionMode::single, CollectionPickStyle::split, {0, 0}, {});
    quiet->setDelegate(log);
    // The raw `events` is checked instead of `take()`, so even a scroll report would fail here.
    EXPECT_TRUE(log->events.empty());
}

TEST_F(TagSelectionTest, EachModeAndStyleDrawsSelectedAndUnselectedChips)
{
    struct Look {
        std::optional<Color> fill;
        Color border;
        double borderWidth;
    };
    struct Case {
        const char* name;
        CollectionMode mode;
        CollectionPickStyle style;
        Look on, off;
        std::optional<Color> background; // the control's own
    };
    // Split fills by state with no border; stroke keeps the off fill in both states and swaps a
    // width-2 border between the stroke colours; highlight moves the off fill onto the control
    // itself, leaving both states clear in single mode and only selected chips filled in multiple
    // mode.
    const Case cases[] = {
        {"single split", CollectionMode::single, CollectionPickStyle::split, {kFillOn, {}, 0}, {kFillOff, {}, 0}, Color::clear()},
        {"single highlight", CollectionMode::single, CollectionPickStyle::highlight, {Color::clear(), {}, 0},
         {Color::clear(), {}, 0}, kFillOff},
        {"single stroke", CollectionMode::single, CollectionPickStyle::stroke, {kFillOff, kStrokeOn, 2},
         {kFillOff, kStrokeOff, 2}, Color::clear()},
        {"multiple split", CollectionMode::multiple, CollectionPickStyle::split, {kFillOn, {}, 0}, {kFillOff, {}, 0},
         Color::clear()},
        {"multiple highlight", CollectionMode::multiple, CollectionPickStyle::highlight, {kFillOn, {}, 0},
         {Color::clear(), {}, 0}, kFillOff},
        {"multiple stroke", CollectionMode::multiple, CollectionPickStyle::stroke, {kFillOff, kStrokeOn, 2},
         {kFillOff, kStrokeOff, 2}, Color::clear()},
    };
    auto expectLook = [](const TextCollectionCell& c, const Look& want, bool on) {
        SCOPED_TRACE(on ? "selected" : "unselected");
        EXPECT_EQ(c.bigView()->backgroundColor(), want.fill);
        EXPECT_DOUBLE_EQ(c.bigView()->layer().borderWidth(), want.borderWidth);
        // Border colour is only specified when a border is drawn.
        if (want.borderWidth > 0) {
            EXPECT_EQ(c.bigView()->layer().borderColor(), want.border);
        }
        // 27.0 / 2 = 13.5, the same radius in every mode and style.
        EXPECT_DOUBLE_EQ(c.bigView()->layer().cornerRadius(), 27.0 / 2);
        EXPECT_EQ(c.label()->textColor(), on ? kTextOn : kTextOff);
        EXPECT_EQ(c.iconColor(), on ? kTextOn : kTextOff);
        // In every case the remove button is hidden and takes no touches.
        EXPECT_LE(c.removeButton()->alpha(), 0.0);
        EXPECT_FALSE(c.removeButton()->isUserInteractionEnabled());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same control is reconfigured for each case.
        show(words(3), c.mode, c.style, {0, 1}, {{0, 1}});
        EXPECT_EQ(tags->backgroundColor(), c.background);
        expectLook(*chip(1), c.on, true);
        expectLook(*chip(0), c.off, false);
        // A tap turns row 0 on; in single mode it turns row 1 off.
        tapChip(0);
        expectLook(*chip(0), c.on, true);
        if (c.mode == CollectionMode::single)
            expectLook(*chip(1), c.off, false);
        // The log is cleared and the delegate detached because `show` configures before attaching
        // the delegate; a delegate left from the last case would make the next configure log
        // events.
        log->take();
        tags->setDelegate({});
    }
}

TEST_F(TagSelectionTest, IconsOnlyOnSelectedChipsOpenAndFadeOnTheChipClock)
{
    // With positive-only icons, only selected chips open their icon slots.
    tags->setHasLeftIcon(true);
    tags->setHasRightIcon(true);
    tags->setHasIconPositiveOnly(true);
    show(words(3), CollectionMode::multiple, CollectionPickStyle::split, {0, 1}, {{0, 1}});
    auto on = chip(1), off = chip(0);
    // The opened left icon slot is as wide as the chip's text height h, so h must be positive for
    // the checks to tell open from shut.
    const double h = off->textHeight();
    ASSERT_GT(h, 0);
    EXPECT_DOUBLE_EQ(on->leftIconWidth()->value(), h);
    EXPECT_DOUBLE_EQ(on->spaceRightWidth()->value(), 5);
    EXPECT_DOUBLE_EQ(on->leftIcon()->alpha(), 1);
    EXPECT_DOUBLE_EQ(off->leftIconWidth()->value(), 0);
    EXPECT_DOUBLE_EQ(off->rightIconWidth()->value(), 0);
    EXPECT_DOUBLE_EQ(off->spaceLeftWidth()->value(), 0);
    EXPECT_DOUBLE_EQ(off->leftIcon()->alpha(), 0);

    // Turning row 0 on: the slots open over the chip spring, the icons fade in after 0.1 s.
    host->pointerDown(windowPoint(*off, off->bounds().center()));
    host->pointerUp(windowPoint(*off, off->bounds().center()));
    // At 0.05 s the slot is part-way between 0 and h while the icon is still fully transparent; by
    // 0.2 s the fade has started.
    loop().advance(0.05);
    EXPECT_GT(off->leftIconWidth()->value(), 0);
    EXPECT_LT(off->leftIconWidth()->value(), h);
    EXPECT_NEAR(off->leftIcon()->layer().presentation().opacity, 0, 1e-9);
    loop().advance(0.15);
    EXPECT_GT(off->leftIcon()->layer().presentation().opacity, 0);
    settle();
    EXPECT_DOUBLE_EQ(off->leftIconWidth()->value(), h);
    EXPECT_DOUBLE_EQ(off->spaceLeftWidth()->value(), 5);
    EXPECT_DOUBLE_EQ(off->leftIcon()->layer().presentation().opacity, 1);
    // Once open, the stack view fills the item's width less 40.
    EXPECT_NEAR(off->stackView()->frame().width(), tags->sizeForItem(0).width - 40, 1e-6);
}

TEST_F(TagSelectionTest, TapsOnChipsTheListNoLongerKnowsAreIgnored)
{
    show(words(3), CollectionMode::single, CollectionPickStyle::split, {0, 1});
    // A cell never placed in the list, so the control has no index for it.
    TextCollectionCell stray;
    tags->selectSingleCell(stray);
    tags->selectMultipleCell(stray);
    tags->removeCell(stray, {0, 0});
    // None of the three calls logs an event, moves the selection or removes an item.
    EXPECT_TRUE(log->events.empty());
    EXPECT_EQ(tags->singleIndex(), (IndexPath{0, 1}));
    EXPECT_EQ(tags->items().size(), 3u);
}

TEST_F(TagSelectionTest, ChipColourCanKeepTheCornerRadius)
{
    show(words(2), CollectionMode::multiple, CollectionPickStyle::stroke);
    auto c = chip(0);
    // A third argument of false applies the radius, here 4, with continuous corners.
    c->setChipColor(Color::white(), 4, false);
    EXPECT_EQ(c->bigView()->backgroundColor(), Color::white());
    EXPECT_DOUBLE_EQ(c->bigView()->layer().cornerRadius(), 4);
    EXPECT_TRUE(c->bigView()->layer().continuousCorners());
    // With true, the colour changes but the radius stays 4 even though 9 is passed.
    c->setChipColor(kFillOn, 9, true);
    EXPECT_EQ(c->bigView()->backgroundColor(), kFillOn);
    EXPECT_DOUBLE_EQ(c->bigView()->layer().cornerRadius(), 4);
}

} // namespace
} // namespace qm::test
