#pragma once
// The masonry layout: cards of one width in columns, each new card under the currently
// shortest column. Frames are computed once per pass and queries answer from the cache.

#include "platform/views/CollectionViewLayout.h"

#include <memory>
#include <vector>

namespace qm {

// Supplies card heights (only the height of the answer is used).
class ImageCollectionLayoutDelegate {
public:
    virtual ~ImageCollectionLayoutDelegate() = default;
    virtual Size itemSize(const IndexPath& indexPath) = 0;
};

class ImageCollectionLayout : public CollectionViewLayout {
public:
    static constexpr const char* kColumnsMessage = "Value must be greater than zero";

    int columnsCount = 5;
    // Card width of the last pass.
    double width = 0;
    // x: left and right margin; y: extra space below the content.
    Point contentPadding;
    // x: gap between columns; y: gap between cards of a column.
    Point cellsPadding;
    // Last pass, in item order.
    std::vector<LayoutAttributes> cachedAttributes;
    Size contentSize;
    std::weak_ptr<ImageCollectionLayoutDelegate> delegate;

    void prepare() override;
    Size collectionViewContentSize() const override { return contentSize; }
    std::vector<LayoutAttributes> layoutAttributesForElements(const Rect& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const override;
    void calculateCollectionViewFrames();

private:
    // Search aids rebuilt with the cache: the lowest bottom edge so far and the highest
    // top edge from here on, both non-decreasing, bound a range query to a slice.
    std::vector<double> maxBottomUpTo_;
    std::vector<double> minTopFrom_;
    std::vector<size_t> sectionStart_;
};

} // namespace qm
