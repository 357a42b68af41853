/*
 * Claims a touch only through the arranged subviews, using the visible-alpha threshold, so stack
 * gaps pass it on.
 */
#include "ui/touch/UIStackViewForwardPointSubview.h"

#include "ui/touch/TouchRouting.h"

namespace qm {

bool UIStackViewForwardPointSubview::pointInside(Point point, const Event* event)
{
    return pointInsideAny(arrangedSubviews(), point, event, kVisibleAlpha);
}

} // namespace qm
