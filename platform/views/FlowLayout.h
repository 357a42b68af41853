#pragma once
// Items in lines: a vertical flow fills rows left to right and stacks the rows down;
// a horizontal flow fills columns top to bottom and lines them up sideways. Sizes,
// spacings and section insets come from the collection view's delegate when it
// answers, else from the fields below.

#include "platform/views/CollectionViewLayout.h"

namespace qm {

class FlowLayout : public CollectionViewLayout {
public:
    enum class ScrollDirection { Vertical, Horizontal };

    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;      // between lines (rows, or columns when horizontal)
    double minimumInteritemSpacing = 10; // between items of one line
    EdgeInsets sectionInset;

    void prepare() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<LayoutAttributes> layoutAttributesForElements(const Rect& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const override;

private:
    struct Line {
        double start, end; // along the scroll axis
        size_t first, count;
    };
    std::vector<LayoutAttributes> items_;
    std::vector<Line> lines_;
    std::vector<size_t> sectionStart_; // index into items_ of each section's first item
    Size contentSize_;
};

} // namespace qm
