#pragma once
// The horizontal list inside a tag collection. A point counts as inside when it is inside
// any of its chips by their own rule, so a remove badge that hangs over the list's edge
// still gets its taps.

#include "platform/views/CollectionView.h"

namespace qm {

class UICollectionViewSpecial : public CollectionView {
public:
    using CollectionView::CollectionView;
    bool pointInside(Point point, const Event* event) override;
};

} // namespace qm
