/*
 * Default layout behaviour: one item is found by querying a rectangle around the whole content,
 * only a size change invalidates, and invalidation marks `prepare` as due and asks the collection
 * view for a new layout pass.
 */
#include "platform/views/CollectionViewLayout.h"

#include "platform/views/CollectionView.h"

namespace qm {

std::optional<LayoutAttributes> CollectionViewLayout::layoutAttributesForItem(const IndexPath& indexPath) const
{
    Size s = collectionViewContentSize();
    // Padded by 1e7 points on each side so frames lying outside the reported content size are
    // still found.
    Rect all{-1e7, -1e7, std::max(0.0, s.width) + 2e7, std::max(0.0, s.height) + 2e7};
    for (const auto& a : layoutAttributesForElements(all))
        if (a.indexPath == indexPath)
            return a;
    return std::nullopt;
}

bool CollectionViewLayout::shouldInvalidateForBoundsChange(const Rect& oldBounds, const Rect& newBounds) const
{
    return oldBounds.size != newBounds.size;
}

void CollectionViewLayout::invalidateLayout()
{
    needsPrepare_ = true;
    if (collectionView_)
        collectionView_->setNeedsLayout();
}

} // namespace qm
