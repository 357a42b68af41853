#include "ui/touch/UIViewBiggerPoint.h"

#include "ui/touch/TouchRouting.h"

namespace qm {

bool biggerPointInside(View& view, Point inset, Point point, const Event* event)
{
    Rect area = view.bounds().insetBy(inset.x, inset.y);
    // An inset larger than the view leaves no area, rather than a flipped one.
    bool hasArea = area.size.width >= 0 && area.size.height >= 0;
    if (hasArea && area.contains(point))
        return true;
    return pointInsideAny(view.subviews(), point, event, kAnyAlpha);
}

bool UIViewBiggerPoint::pointInside(Point point, const Event* event)
{
    return biggerPointInside(*this, inset, point, event);
}

} // namespace qm
