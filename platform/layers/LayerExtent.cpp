/*
 * Finds where a layer may paint in its bounds space: its bounds grown by any visible shadow and
 * any content path, then by each visible sublayer mapped through its presentation.
 */
#include "platform/layers/LayerExtent.h"

namespace qm {

Rect ownExtent(const Layer& layer, const LayerProps& p)
{
    Rect extent = p.bounds;
    if (p.shadowOpacity > 0 && p.shadowColor.a > 0) {
        Rect shadowRect = p.shadowPath ? p.shadowPath->bounds() : p.bounds;
        // With the default radius 3 the shadow rect grows by 10 on every side.
        double pad = 3 * p.shadowRadius + 1;
        extent = extent.united(shadowRect.offsetBy(p.shadowOffset.width, p.shadowOffset.height).insetBy(-pad, -pad));
    }
    if (layer.hasContent() && p.path)
        extent = extent.united(p.path->bounds().insetBy(-p.lineWidth - 1, -p.lineWidth - 1));
    return extent;
}

Rect visualExtent(const Layer& layer, const LayerProps& p, int& budget)
{
    Rect extent = ownExtent(layer, p);
    if (p.masksToBounds || layer.sublayers().empty())
        return extent;
    for (auto& sub : layer.sublayers()) {
        // Each sublayer costs one unit before it is measured; once the budget is negative the
        // union so far is returned, here and in every caller above.
        if (--budget < 0)
            return extent;
        LayerProps sp = sub->presentation();
        if (sp.hidden)
            continue;
        extent = extent.united(sp.toSuperlayer().apply(visualExtent(*sub, sp, budget)));
        if (budget < 0)
            return extent;
    }
    return extent;
}

} // namespace qm
