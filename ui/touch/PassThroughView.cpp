/*
 * Counts a point as inside only when some direct subview contains it, even a fully transparent
 * one.
 */
#include "ui/touch/PassThroughView.h"

#include "ui/touch/TouchRouting.h"

namespace qm {

bool PassThroughView::pointInside(Point point, const Event* event)
{
    return pointInsideAny(subviews(), point, event, kAnyAlpha);
}

} // namespace qm
