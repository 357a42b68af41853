#include "ui/touch/UIVisualPointSubview.h"

#include "ui/touch/TouchRouting.h"

namespace qm {

bool UIVisualPointSubview::pointInside(Point point, const Event* event)
{
    const auto& content = contentView();
    if (!content)
        return false;
    // Through the content view's coordinates into its children's.
    return pointInsideAny(content->subviews(), pointInSubview(*content, point), event, kVisibleAlpha);
}

} // namespace qm
