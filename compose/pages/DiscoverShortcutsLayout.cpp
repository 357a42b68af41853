/*
 * Builds the shortcuts sheet: a scroll view inside the content view holds one ShortcutRowView per
 * kShortcuts entry, with a divider between neighbours. Each row measures its two wrapped labels at
 * a given width. preferredContentHeight and layoutContent add those heights with the same top and
 * bottom insets and divider heights. At equal widths the preferred height therefore equals the
 * scroll content height, and the list only scrolls when the sheet is given less.
 */
#include "compose/pages/DiscoverShortcutsLayout.h"

#include "compose/editing/Shortcuts.h"
#include "compose/pages/PageStyle.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

namespace {
// Half-point divider line, counted in both preferredContentHeight and the content height built by
// layoutContent.
constexpr double kDividerHeight = 0.5;
} // namespace

ShortcutRowView::ShortcutRowView(const std::string& keysText, const std::string& actionText)
    : keys(page_style::label(keysText, "Gelion-Medium", 15, "White")),
      action(page_style::label(actionText, "Gelion-Medium", 14, "Gray50"))
{
    keys->setNumberOfLines(0);
    action->setNumberOfLines(0);
    keys->setUserInteractionEnabled(false);
    action->setUserInteractionEnabled(false);
    addSubview(keys);
    addSubview(action);
}

// The taller of the two labels plus 10 above and below. The action column gets what is left after
// the 108-point keys column and the 12-point gap, never less than 1; at width 300 that is 180. If
// the keys need 18 and the action wraps to 36, the row is 36 + 20 = 56.
double ShortcutRowView::heightFor(double width) const
{
    const double actionWidth = std::max(1.0, width - kKeysWidth - kGap);
    const double text = std::max(keys->sizeThatFits({kKeysWidth, 0}).height, action->sizeThatFits({actionWidth, 0}).height);
    return text + 2 * kPadding;
}

// Both labels are top-aligned at the padding; the action starts at x 120, and its frame width may
// fall to 0 while it is measured at a width of at least 1, matching heightFor.
void ShortcutRowView::layoutSubviews()
{
    const double width = bounds().size.width;
    const double actionWidth = std::max(0.0, width - kKeysWidth - kGap);
    keys->setFrame({0, kPadding, kKeysWidth, keys->sizeThatFits({kKeysWidth, 0}).height});
    action->setFrame({kKeysWidth + kGap, kPadding, actionWidth, action->sizeThatFits({std::max(1.0, actionWidth), 0}).height});
}

DiscoverShortcutsLayout::DiscoverShortcutsLayout() : DiscoverPopPageLayout("shortcuts", "Shortcuts")
{
    // The list bounces vertically even when every row fits, and clips so rows scrolled past its
    // edges do not draw outside it.
    scroll->showsVerticalScrollIndicator = false;
    scroll->showsHorizontalScrollIndicator = false;
    scroll->alwaysBounceVertical = true;
    scroll->setClipsToBounds(true);
    content->addSubview(scroll);
    for (const Shortcut& shortcut : kShortcuts) {
        // The divider is added before each row after the first, so dividers_[i - 1] sits directly
        // above rows_[i].
        if (!rows_.empty()) {
            auto divider = std::make_shared<View>();
            divider->setBackgroundColor(paletteColor("Divider"));
            divider->setUserInteractionEnabled(false);
            scroll->addSubview(divider);
            dividers_.push_back(divider);
        }
        auto row = std::make_shared<ShortcutRowView>(std::string(shortcut.keys), std::string(shortcut.action));
        scroll->addSubview(row);
        rows_.push_back(row);
    }
}

double DiscoverShortcutsLayout::preferredContentHeight(double width) const
{
    // Every row shown at once when the window has the room; the rest scrolls.
    const double rowWidth = std::max(0.0, width - 2 * kSideMargin);
    // Starts with the 12-point inset above the first row and below the last.
    double height = 2 * kListInsetY;
    for (const auto& row : rows_)
        height += row->heightFor(rowWidth);
    return height + static_cast<double>(dividers_.size()) * kDividerHeight;
}

void DiscoverShortcutsLayout::layoutContent(const Rect& b)
{
    const Rect list{kSideMargin, 0, std::max(0.0, b.size.width - 2 * kSideMargin), b.size.height};
    if (scroll->frame() != list)
        scroll->setFrame(list);
    const double width = list.size.width;
    double y = kListInsetY;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (i > 0) {
            // The divider takes the half point first and the row starts below it, so rows never
            // overlap the lines.
            dividers_[i - 1]->setFrame({0, y, width, kDividerHeight});
            y += kDividerHeight;
        }
        const double height = rows_[i]->heightFor(width);
        rows_[i]->setFrame({0, y, width, height});
        y += height;
    }
    // The bottom inset is added after the last row, so the content height is the same sum
    // preferredContentHeight gives for this width.
    scroll->setContentSize({width, y + kListInsetY});
}

} // namespace qm
