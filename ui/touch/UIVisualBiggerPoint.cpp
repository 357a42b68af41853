/*
 * Hands off to the shared enlarged-area rule with this blur view's own inset.
 */
#include "ui/touch/UIVisualBiggerPoint.h"

#include "ui/touch/UIViewBiggerPoint.h"

namespace qm {

bool UIVisualBiggerPoint::pointInside(Point point, const Event* event)
{
    return biggerPointInside(*this, inset, point, event);
}

} // namespace qm
