/*
 * Claims a touch only through its direct subviews, using the visible-alpha threshold.
 */
#include "ui/touch/UIViewPointSubview.h"

#include "ui/touch/TouchRouting.h"

namespace qm {

bool UIViewPointSubview::pointInside(Point point, const Event* event)
{
    return pointInsideAny(subviews(), point, event, kVisibleAlpha);
}

} // namespace qm
