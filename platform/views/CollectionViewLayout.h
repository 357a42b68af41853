#pragma once
// Where a collection view's items go: a layout computes every item's frame in
// `prepare` and answers which items meet a rectangle, so the collection view only
// makes cells for what is on or near the screen.

#include "platform/graphics/Geometry.h"
#include "platform/views/IndexPath.h"

#include <optional>
#include <vector>

namespace qm {

class CollectionView;

struct LayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    double alpha = 1;
    int zIndex = 0;
};

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    // The collection view that shows this layout; a back-reference.
    CollectionView* collectionView() const { return collectionView_; }

    // Recomputes whatever the queries below answer from; runs before the next layout
    // pass after an invalidation (reloads, batch updates, size changes).
    virtual void prepare() {}
    virtual Size collectionViewContentSize() const = 0;
    // Every item whose frame meets `rect`, in item order.
    virtual std::vector<LayoutAttributes> layoutAttributesForElements(const Rect& rect) const = 0;
    // The default searches the whole content.
    virtual std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const;
    // Whether a change of the collection view's bounds needs a new `prepare` (size
    // changes do by default; plain scrolling does not).
    virtual bool shouldInvalidateForBoundsChange(const Rect& oldBounds, const Rect& newBounds) const;

    void invalidateLayout();
    bool needsPrepare() const { return needsPrepare_; }

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
    bool needsPrepare_ = true;
};

} // namespace qm
