/*
 * Builds the style sheet: the search field at the top, the Clear All pill 12 points below it, and
 * a multi-select grid under that filling the remaining height. The grid's FlowLayout takes the
 * header's column gap, line spacing and bottom inset, while each item's size comes from itemSize,
 * which the page returns for every item. The pill's width follows its text, so a new pick count
 * changes the width at the next layout pass.
 */
#include "compose/pages/DiscoverStyleLayout.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

DiscoverStyleLayout::DiscoverStyleLayout(std::string identifier, std::string title, std::string searchPlaceholder)
    : DiscoverPopPageLayout(std::move(identifier), std::move(title)),
      col(std::make_shared<CollectionView>(Rect{}, gridLayout))
{
    search->setRestorationIdentifier("searchField");
    search->setPlaceholder(std::move(searchPlaceholder));
    search->setFont(FontTable::shared().font("Gelion-Medium", 15));
    search->setTextColor(paletteColor("White"));
    search->setPlaceholderColor(paletteColor("Gray50"));
    search->setBackgroundColor(paletteColor("Block 2"));
    search->layer().setCornerRadius(12);
    search->layer().setContinuousCorners(true);
    search->layer().setBorderWidth(1);
    search->layer().setBorderColor(paletteColor("Stroke"));
    search->setTextInsets({0, 14, 0, 14});
    content->addSubview(search);

    clearBox->setRestorationIdentifier("clearAllB");
    clearBox->setBackgroundColor(paletteColor("Gray5"));
    // A corner radius of half the 32-point height makes the pill's ends fully round.
    clearBox->layer().setCornerRadius(kClearHeight / 2);
    clearBox->layer().setContinuousCorners(true);
    clearBox->layer().setBorderWidth(1);
    clearBox->layer().setBorderColor(paletteColor("Stroke"));
    clearText->setText("Clear All");
    clearText->setFont(FontTable::shared().font("Gelion-Medium", 13));
    clearText->setTextColor(paletteColor("White"));
    clearText->setTextAlignment(TextAlignment::Center);
    clearText->setUserInteractionEnabled(false);
    clearBox->addSubview(clearText);
    content->addSubview(clearBox);

    // 20 points between rows, at least 10 between columns, and 20 below the last row.
    gridLayout->minimumLineSpacing = kLineSpacing;
    gridLayout->minimumInteritemSpacing = kColumnGap;
    gridLayout->sectionInset = {0, 0, kBottomInset, 0};
    col->setRestorationIdentifier("optionsCol");
    col->setBackgroundColor(Color::clear());
    // Several options can stay selected at once, which picking any number of them needs.
    col->allowsMultipleSelection = true;
    col->showsHorizontalScrollIndicator = false;
    col->setClipsToBounds(true);
    content->addSubview(col);
}

// Two gaps leave the width for three equal columns, and the height adds 34 for the name under the
// picture. A grid 330 wide gives (330 - 20) / 3 ≈ 103.3 by 137.3; a grid narrower than the two
// gaps gives zero width.
Size DiscoverStyleLayout::itemSize(double gridWidth)
{
    const double width = std::max(0.0, (gridWidth - kColumnGap * (kColumns - 1)) / kColumns);
    return {width, width + 34};
}

double DiscoverStyleLayout::preferredContentHeight(double width) const
{
    // Room for three rows of options under the search and clear rows.
    const Size item = itemSize(width - 2 * kSideMargin);
    // Search 40, gap 12, pill 32 and gap 12 make 96, then three item heights, two line spacings
    // and one more third of an item height.
    return kSearchHeight + 12 + kClearHeight + 12 + 3 * item.height + 2 * kLineSpacing + item.height / 3;
}

void DiscoverStyleLayout::layoutContent(const Rect& b)
{
    const double inner = b.size.width - 2 * kSideMargin;
    search->setFrame({kSideMargin, 0, inner, kSearchHeight});
    // The pill is its text's width plus 32, but never wider than the content column; its text is
    // then inset 12 on each side.
    const double clearWidth = std::min(inner, clearText->sizeThatFits({0, 0}).width + 32);
    clearBox->setFrame({kSideMargin, kSearchHeight + 12, clearWidth, kClearHeight});
    clearText->setFrame(clearBox->bounds().insetBy(12, 0));
    // The grid starts 12 below the pill and fills the rest of the height, never less than zero.
    const double gridTop = clearBox->frame().maxY() + 12;
    const Rect grid{kSideMargin, gridTop, inner, std::max(0.0, b.size.height - gridTop)};
    if (col->frame() != grid)
        col->setFrame(grid);
}

} // namespace qm
