#include "ui/touch/TouchRouting.h"

namespace qm {

Point pointInSubview(const View& child, Point point)
{
    return child.layer().model().toSuperlayer().inverted().apply(point);
}

bool pointInsideAny(const std::vector<std::shared_ptr<View>>& children, Point point, const Event* event,
                    double minimumAlpha)
{
    // A copy: a child's test may change the tree.
    auto list = children;
    for (const auto& child : list)
        if (child && child->alpha() > minimumAlpha && child->pointInside(pointInSubview(*child, point), event))
            return true;
    return false;
}

} // namespace qm
