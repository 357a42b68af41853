#include "ui/tags/UICollectionViewSpecial.h"

namespace qm {

bool UICollectionViewSpecial::pointInside(Point point, const Event* event)
{
    // Subviews are asked in their own coordinates, as hit testing would give them.
    for (const auto& child : subviews()) {
        if (child->isHidden())
            continue;
        Point local = child->layer().model().toSuperlayer().inverted().apply(point);
        if (child->pointInside(local, event))
            return true;
    }
    return CollectionView::pointInside(point, event);
}

} // namespace qm
