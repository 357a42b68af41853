#pragma once
// The outline of a layer's rounded bounds, with the standard circular corners or the
// smoother continuous ones whose curvature ramps up instead of jumping.

#include "platform/graphics/BezierPath.h"

namespace qm {

// The radius is clamped to half the shorter side.
BezierPath cornerPath(const Rect& r, double radius, bool continuous);

} // namespace qm
