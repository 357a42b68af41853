/*
 * Tests TextCollection's item setup and geometry through the TagTest fixture. setItems builds one
 * label per item and pads missing icons with the default icon. sizeForItem derives chip widths
 * from measured text, hug space and icons, unless a fixed cell width is set. Chips line up from
 * the left inset with a gap between them, the inset points map onto the list's content insets, and
 * a stored content offset is applied only on request.
 */
#include "platform/graphics/Icons.h"
#include "platform/graphics/Text.h"
#include "tests/ui/tags/TagFixture.h"

namespace qm::test {
namespace {

Picture swatch(Color c)
{
    // cairo_paint fills the whole 10 × 10 surface with the one colour.
    return Picture::draw({10, 10}, 1, [c](cairo_t* cr) {
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_paint(cr);
    });
}

TEST_F(TagTest, SetItemsBuildsLabelsPadsIconsAndIgnoresExtraFonts)
{
    const Picture mine = swatch(Color::rgb(1, 0, 0));
    const Picture check = iconNamed(TextCollection::kDefaultIconName);
    std::vector<Font> fonts;
    for (int i = 0; i < 5; ++i)
        fonts.push_back(Font::system(10 + i));

    // Three items, one icon and five fonts: icon 0 is mine, icons 1 and 2 become the default icon,
    // and fonts 3 and 4 go unused.
    tags->setItems({"a", "bb", "ccc"}, {mine}, fonts);
    ASSERT_EQ(tags->labelItems().size(), 3u);
    ASSERT_EQ(tags->iconItems().size(), 3u);
    EXPECT_TRUE(tags->iconItems()[0].isSameAs(mine));
    EXPECT_TRUE(tags->iconItems()[1].isSameAs(check));
    EXPECT_TRUE(tags->iconItems()[2].isSameAs(check));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tags->labelItems()[i]->text(), tags->items()[i]);
        EXPECT_EQ(tags->labelItems()[i]->font(), fonts[i]);
    }

    // Fewer fonts than items: the rest use the control's font.
    tags->setItems({"x", "y", "z"}, {}, {Font::system(30)});
    EXPECT_EQ(tags->labelItems()[0]->font(), Font::system(30));
    EXPECT_EQ(tags->labelItems()[1]->font(), tags->font());
    EXPECT_EQ(tags->labelItems()[2]->font(), tags->font());
    EXPECT_EQ(tags->iconItems().size(), 3u);

    // More icons than items are kept.
    tags->setItems({"x"}, {mine, mine}, {});
    EXPECT_EQ(tags->iconItems().size(), 2u);
}

TEST_F(TagTest, ChipWidthsFollowTextHugSpaceAndIcons)
{
    struct Case {
        const char* name;
        double hug;
        bool left, right;
        double cellWidth;
        bool ownFont;
    };
    const Case cases[] = {
        {"text only", 20, false, false, -1, false},
        {"left icon", 20, true, false, -1, false},
        {"both icons", 20, true, true, -1, false},
        {"right icon, hug 16", 16, false, true, -1, false},
        {"item font", 20, true, true, -1, true},
        {"fixed width wins", 20, true, true, 60, false},
    };
    const Font big = Font::system(22, Font::Weight::Medium);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tags->setCellHugSpace(c.hug);
        tags->setHasLeftIcon(c.left);
        tags->setHasRightIcon(c.right);
        tags->setCellWidth(c.cellWidth);
        std::vector<Font> fonts;
        if (c.ownFont)
            fonts = {big};
        tags->setItems({"cinematic"}, {}, fonts);
        Size text = Text::measure("cinematic", TextAttributes{.font = c.ownFont ? big : tags->font()});
        // Worked formula: width = text width + 2 × hug + (text height + 5) for each shown icon.
        // With hug 20 and only a left icon, the chip is the text width plus 45 plus the text
        // height. A cellWidth above 0 overrides all of this, and −1 turns it off.
        double expected = c.cellWidth > 0 ? c.cellWidth
                                          : text.width + 2 * c.hug + (c.left ? text.height + 5 : 0) +
                                                (c.right ? text.height + 5 : 0);
        EXPECT_DOUBLE_EQ(tags->sizeForItem(0).width, expected);
        EXPECT_DOUBLE_EQ(tags->sizeForItem(0).height, 27);
    }
    // A row the prepared labels do not cover.
    tags->setCellWidth(-1);
    // After the last setItems there is only one item, so row 1 has no prepared label and falls
    // back to kFallbackChipWidth.
    EXPECT_DOUBLE_EQ(tags->sizeForItem(1).width, TextCollection::kFallbackChipWidth);
}

TEST_F(TagTest, ChipsLineUpFromTheLeftInsetWithTheGapBetweenThem)
{
    tags->setHasLeftIcon(true);
    show({"neon", "oil paint", "baroque"}, CollectionMode::multiple, CollectionPickStyle::stroke);
    // The control takes the chip height and the list fills it.
    EXPECT_DOUBLE_EQ(tags->frame().height(), 27);
    EXPECT_EQ(tags->collectionView().frame(), (Rect{0, 0, 390, 27}));
    // The first chip starts at the default left inset of 20, and each later chip starts 8 points
    // after the previous chip's maxX.
    double x = 20;
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        Rect f = chipInControl(row);
        EXPECT_NEAR(f.x(), x, 1e-9);
        EXPECT_DOUBLE_EQ(f.y(), 0);
        EXPECT_DOUBLE_EQ(f.width(), tags->sizeForItem(row).width);
        x = f.maxX() + 8;
        // Icon, spacer, label, spacer, icon: centred, as wide as the chip less the hug space.
        auto c = chip(row);
        EXPECT_EQ(textOf(*c), tags->items()[size_t(row)]);
        Rect stack = c->stackView()->frame();
        double h = c->textHeight();
        EXPECT_NEAR(stack.height(), h, 1e-9);
        // 40 is twice the default hug space of 20. The left icon is as wide as the text height,
        // its spacer is 5, and the absent right icon collapses to width 0.
        EXPECT_NEAR(stack.width(), f.width() - 40, 1e-6);
        EXPECT_NEAR(stack.midX(), f.width() / 2, 1e-6);
        EXPECT_NEAR(c->leftIcon()->frame().width(), h, 1e-9);
        EXPECT_NEAR(c->spaceLeftIcon()->frame().width(), 5, 1e-9);
        EXPECT_NEAR(c->rightIcon()->frame().width(), 0, 1e-9);
    }

    // In this single horizontal row, minimum line spacing sets the gap between chips, changing it
    // from 8 to 3.
    tags->setMinimumLineSpacing(3);
    settle();
    EXPECT_NEAR(chipInControl(1).x() - chipInControl(0).maxX(), 3, 1e-9);
    tags->setHeight(31);
    settle();
    EXPECT_DOUBLE_EQ(tags->frame().height(), 31);
    // setHeight resizes both the control and every chip, here to 31.
    EXPECT_DOUBLE_EQ(chipInControl(0).height(), 31);
}

TEST_F(TagTest, InsetPointsSetTheListsContentInsets)
{
    show(words(3), CollectionMode::multiple, CollectionPickStyle::stroke);
    EXPECT_EQ(tags->collectionView().contentInset(), (EdgeInsets{0, 20, 0, 20}));
    tags->setInsetTL({12, 16});
    // Worked mapping: TL {12, 16} turns {0, 20, 0, 20} into {0, 12, 0, 16}, and RB {5, 3} then
    // gives {0, 12, 3, 5}. The first field stays 0 throughout.
    EXPECT_EQ(tags->collectionView().contentInset(), (EdgeInsets{0, 12, 0, 16}));
    tags->setInsetRB({5, 3});
    EXPECT_EQ(tags->collectionView().contentInset(), (EdgeInsets{0, 12, 3, 5}));
    EXPECT_EQ(tags->insetTL(), (Point{12, 16}));
    EXPECT_EQ(tags->insetRB(), (Point{5, 3}));
    // A list resting at its left edge still shows the first chip just inside the inset.
    settle();
    // A list resting at its left edge puts the first chip exactly at the new left inset, 12.
    EXPECT_NEAR(chipInControl(0).x(), 12, 1e-9);
}

TEST_F(TagTest, StoredContentOffsetIsAppliedOnRequestAndReported)
{
    show(words(12), CollectionMode::multiple, CollectionPickStyle::stroke);
    tags->setContentOffset({150, 0});
    // −20 is the resting offset that reveals the 20-point left inset; storing 150 leaves it there
    // until applyContentOffset runs.
    EXPECT_DOUBLE_EQ(tags->collectionView().contentOffset().x, -20); // storing alone does nothing
    tags->applyContentOffset();
    EXPECT_DOUBLE_EQ(tags->collectionView().contentOffset().x, 150);
    // The scroll caused by applyContentOffset reaches the fixture's log, which records the list as
    // the view that scrolled.
    EXPECT_EQ(log->lastScrolled, &tags->collectionView());
}

} // namespace
} // namespace qm::test
