/*
 * Lays out items as a masonry grid: each item goes, in order, into the leftmost of the currently
 * shortest columns, and each section starts on one common line below the previous one. prepare
 * empties every cache and then recomputes all frames. The frames are stored in item order,
 * together with each section's first index and two monotone arrays. Those arrays let a rectangle
 * query binary-search a slice instead of scanning every frame. A single-item lookup finds its
 * record by adding the item index to its section's start.
 */
#include "ui/grid/ImageCollectionLayout.h"

#include "platform/foundation/Log.h"
#include "platform/views/CollectionView.h"

#include <algorithm>
#include <limits>

namespace qm {

void ImageCollectionLayout::prepare()
{
    CollectionViewLayout::prepare();
    // All four caches are cleared together, so a pass that returns early leaves them empty and
    // consistent rather than stale.
    cachedAttributes.clear();
    maxBottomUpTo_.clear();
    minTopFrom_.clear();
    sectionStart_.clear();
    calculateCollectionViewFrames();
}

void ImageCollectionLayout::calculateCollectionViewFrames()
{
    if (columnsCount < 1) {
        // A programming error; the grid shows nothing rather than stopping the app.
        logError(kColumnsMessage);
        return;
    }
    CollectionView* cv = collectionView();
    auto source = delegate.lock();
    if (!cv || !source)
        return;

    const double W = cv->frame().width();
    contentSize.width = W;
    // The columns and the gaps between them share what the margins leave. For example, W 375,
    // margin 16, gap 8 and 5 columns give (375 - 32 - 32) / 5 = 62.2.
    width = (W - 2 * contentPadding.x - cellsPadding.x * (columnsCount - 1)) / columnsCount;

    std::vector<double> columns(size_t(columnsCount), 0.0);
    const int sections = cv->numberOfSections();
    size_t total = 0;
    for (int s = 0; s < sections; ++s)
        total += size_t(std::max(0, cv->numberOfItems(s)));
    cachedAttributes.reserve(total);

    for (int s = 0; s < sections; ++s) {
        sectionStart_.push_back(cachedAttributes.size());
        const int items = cv->numberOfItems(s);
        for (int i = 0; i < items; ++i) {
            IndexPath ip{s, i};
            double h = source->itemSize(ip).height;
            // The leftmost of the shortest columns.
            size_t c = size_t(std::min_element(columns.begin(), columns.end()) - columns.begin());
            Rect frame{contentPadding.x + (width + cellsPadding.x) * double(c), columns[c], width, h};
            cachedAttributes.push_back({ip, frame});
            // The column's next free top includes the vertical gap, so each column height
            // overshoots by one gap.
            columns[c] += h + cellsPadding.y;
            if (i == items - 1) {
                // The next section starts on one common line.
                double top = *std::max_element(columns.begin(), columns.end());
                std::fill(columns.begin(), columns.end(), top);
            }
        }
    }
    // The tallest column ends with one trailing gap, which is taken off before the bottom padding
    // is added.
    contentSize.height = *std::max_element(columns.begin(), columns.end()) + contentPadding.y - cellsPadding.y;

    const size_t n = cachedAttributes.size();
    maxBottomUpTo_.resize(n);
    minTopFrom_.resize(n);
    double bottom = -std::numeric_limits<double>::infinity();
    // Running maximum of bottoms, which never decreases along the item order, so it can be
    // binary-searched.
    for (size_t i = 0; i < n; ++i)
        maxBottomUpTo_[i] = bottom = std::max(bottom, cachedAttributes[i].frame.maxY());
    double top = std::numeric_limits<double>::infinity();
    for (size_t i = n; i-- > 0;)
        minTopFrom_[i] = top = std::min(top, cachedAttributes[i].frame.minY());
}

std::vector<LayoutAttributes> ImageCollectionLayout::layoutAttributesForElements(const Rect& rect) const
{
    std::vector<LayoutAttributes> out;
    // If the public cache has been changed since the last pass, the search aids no longer match
    // its length, and the query returns nothing instead of indexing past them.
    if (cachedAttributes.size() != maxBottomUpTo_.size())
        return out;
    // Records before `first` all end above the rectangle; from `last` on they all start
    // below it. Only the slice between can meet it.
    auto first = std::lower_bound(maxBottomUpTo_.begin(), maxBottomUpTo_.end(), rect.minY(),
                                  [](double bottom, double y) { return bottom <= y; });
    auto last = std::upper_bound(minTopFrom_.begin(), minTopFrom_.end(), rect.maxY(),
                                 [](double y, double top) { return y <= top; });
    size_t from = size_t(first - maxBottomUpTo_.begin());
    // When the rectangle lies in a gap, the upper bound can fall before the lower one; clamping
    // keeps the loop empty.
    size_t to = std::max(from, size_t(last - minTopFrom_.begin()));
    for (size_t i = from; i < to; ++i)
        if (cachedAttributes[i].frame.intersects(rect))
            out.push_back(cachedAttributes[i]);
    return out;
}

std::optional<LayoutAttributes> ImageCollectionLayout::layoutAttributesForItem(const IndexPath& ip) const
{
    if (ip.section < 0 || size_t(ip.section) >= sectionStart_.size() || ip.item < 0)
        return std::nullopt;
    // Records were appended section by section in item order, so an item's index is its section's
    // start plus its item number.
    size_t i = sectionStart_[size_t(ip.section)] + size_t(ip.item);
    // Rejects item numbers beyond the section's count, which would otherwise land in the next
    // section.
    if (i >= cachedAttributes.size() || cachedAttributes[i].indexPath != ip)
        return std::nullopt;
    return cachedAttributes[i];
}

} // namespace qm
