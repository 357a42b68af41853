/*
 * Hands both the inside test and the hit test to passView, after converting the point into its
 * coordinates; once that weak view is gone, the plain scroll view decides.
 */
#include "ui/touch/UIScrollViewForward.h"

namespace qm {

bool UIScrollViewForward::pointInside(Point point, const Event* event)
{
    if (auto pass = passView.lock())
        return pass->pointInside(pass->convertFrom(point, this), event);
    return ScrollView::pointInside(point, event);
}

std::shared_ptr<View> UIScrollViewForward::hitTest(Point point, const Event* event)
{
    if (auto pass = passView.lock())
        return pass->hitTest(pass->convertFrom(point, this), event);
    return ScrollView::hitTest(point, event);
}

} // namespace qm
