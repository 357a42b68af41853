/*
 * Lays out a flow in one prepare pass: section by section, items go along a line that wraps when
 * the next item would pass the inset edge across the scroll axis. It records each item's frame,
 * each line's span along the scroll axis and item range, and each section's first item index.
 * Rectangle queries binary-search the lines and test only their items; single-item queries index
 * straight into the items.
 */
#include "platform/views/FlowLayout.h"

#include "platform/views/CollectionView.h"

#include <algorithm>

namespace qm {

void FlowLayout::prepare()
{
    items_.clear();
    lines_.clear();
    sectionStart_.clear();
    CollectionView* cv = collectionView();
    if (!cv)
        return;
    const bool vertical = scrollDirection == ScrollDirection::Vertical;
    CollectionViewDelegate* d = cv->delegate();
    EdgeInsets ci = cv->contentInset();
    Size b = cv->bounds().size;
    // Content insets narrow the cross extent: a vertical layout 320 wide with left and right
    // insets of 10 lays its lines across 300 points.
    const double crossAvail = vertical ? b.width - ci.left - ci.right : b.height - ci.top - ci.bottom;

    // Positions along the scroll axis ("main") and across it ("cross").
    auto rect = [vertical](double main, double cross, Size s) {
        return vertical ? Rect{cross, main, s.width, s.height} : Rect{main, cross, s.width, s.height};
    };
    double main = 0;
    for (int s = 0; s < cv->numberOfSections(); ++s) {
        sectionStart_.push_back(items_.size());
        // Each delegate answer overrides the matching field for this section only; no delegate, or
        // a nullopt answer, falls back to the field.
        EdgeInsets in = (d ? d->insetForSection(*cv, s) : std::nullopt).value_or(sectionInset);
        double lineGap = (d ? d->minimumLineSpacing(*cv, s) : std::nullopt).value_or(minimumLineSpacing);
        double itemGap = (d ? d->minimumInteritemSpacing(*cv, s) : std::nullopt).value_or(minimumInteritemSpacing);
        const double crossStart = vertical ? in.left : in.top;
        const double crossEnd = crossAvail - (vertical ? in.right : in.bottom);
        main += vertical ? in.top : in.left;
        double cross = crossStart, lineExtent = 0;
        bool lineOpen = false;
        int n = cv->numberOfItems(s);
        for (int i = 0; i < n; ++i) {
            IndexPath ip{s, i};
            Size sz = (d ? d->sizeForItem(*cv, ip) : std::nullopt).value_or(itemSize);
            // Negative sizes are clamped to zero so they cannot pull later items backwards.
            sz.width = std::max(0.0, sz.width);
            sz.height = std::max(0.0, sz.height);
            double crossLen = vertical ? sz.width : sz.height;
            double mainLen = vertical ? sz.height : sz.width;
            // Wraps only when the line already has an item, so an item wider than the cross extent
            // gets a line of its own. With crossEnd 300, 90-wide items and a gap of 10 sit at 0,
            // 100 and 200 (200+90=290 fits); the fourth would reach 390 and wraps.
            if (lineOpen && cross + crossLen > crossEnd + 1e-9) {
                main += lineExtent + lineGap;
                cross = crossStart;
                lineExtent = 0;
                lineOpen = false;
            }
            if (!lineOpen) {
                // A line starts with no extent; its end grows below as taller items join it.
                lines_.push_back({main, main, items_.size(), 0});
                lineOpen = true;
            }
            items_.push_back({ip, rect(main, cross, sz)});
            // The gap is added after every item, but after a line's last item it only feeds the
            // wrap test, which then resets cross.
            cross += crossLen + itemGap;
            lineExtent = std::max(lineExtent, mainLen);
            lines_.back().end = main + lineExtent;
            lines_.back().count++;
        }
        // Closes the last open line; a section with no items adds only its insets along the scroll
        // axis and creates no line.
        if (lineOpen)
            main += lineExtent;
        main += vertical ? in.bottom : in.right;
    }
    // The cross size is the inset-reduced bounds, not the widest line.
    contentSize_ = vertical ? Size{crossAvail, main} : Size{main, crossAvail};
}

std::vector<LayoutAttributes> FlowLayout::layoutAttributesForElements(const Rect& rect) const
{
    std::vector<LayoutAttributes> out;
    const bool vertical = scrollDirection == ScrollDirection::Vertical;
    const double lo = vertical ? rect.minY() : rect.minX();
    const double hi = vertical ? rect.maxY() : rect.maxX();
    // Lines start in increasing order along the scroll axis.
    auto it = std::lower_bound(lines_.begin(), lines_.end(), lo, [](const Line& l, double v) { return l.end <= v; });
    for (; it != lines_.end() && it->start < hi; ++it)
        for (size_t i = it->first; i < it->first + it->count; ++i)
            if (items_[i].frame.intersects(rect))
                out.push_back(items_[i]);
    return out;
}

std::optional<LayoutAttributes> FlowLayout::layoutAttributesForItem(const IndexPath& ip) const
{
    if (ip.section < 0 || size_t(ip.section) >= sectionStart_.size() || ip.item < 0)
        return std::nullopt;
    // A section's items are contiguous in items_, so item i of section s sits at
    // sectionStart_[s]+i; the indexPath check rejects an item index beyond its section, which
    // would land in the next one or off the end.
    size_t i = sectionStart_[ip.section] + size_t(ip.item);
    if (i < items_.size() && items_[i].indexPath == ip)
        return items_[i];
    return std::nullopt;
}

} // namespace qm
