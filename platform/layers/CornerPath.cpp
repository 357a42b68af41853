#include "platform/layers/CornerPath.h"

#include <algorithm>

namespace qm {

BezierPath cornerPath(const Rect& r, double radius, bool continuous)
{
    double limit = std::max(0.0, std::min(r.width(), r.height()) / 2);
    radius = std::clamp(radius, 0.0, limit);
    if (radius <= 0)
        return BezierPath::rect(r);
    if (!continuous)
        return BezierPath::roundedRect(r, radius);
    // The corner starts further along each edge (up to 1.28 r, less on short sides) and
    // bends in one longer cubic.
    double e = std::min(radius * 1.28, limit);
    double k = e * 0.64;
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    BezierPath p;
    p.moveTo({x0 + e, y0});
    p.lineTo({x1 - e, y0});
    p.curveTo({x1, y0 + e}, {x1 - e + k, y0}, {x1, y0 + e - k});
    p.lineTo({x1, y1 - e});
    p.curveTo({x1 - e, y1}, {x1, y1 - e + k}, {x1 - e + k, y1});
    p.lineTo({x0 + e, y1});
    p.curveTo({x0, y1 - e}, {x0 + e - k, y1}, {x0, y1 - e + k});
    p.lineTo({x0, y0 + e});
    p.curveTo({x0 + e, y0}, {x0, y0 + e - k}, {x0 + e - k, y0});
    p.close();
    return p;
}

} // namespace qm
