#pragma once
// Point tests shared by the touch-routing views: a point given in a parent's
// coordinates, asked of its children in theirs.

#include "platform/views/View.h"

#include <limits>
#include <memory>
#include <vector>

namespace qm {

// `point` (in `parent`'s coordinates) in `child`'s own coordinates; `child` is a direct
// subview of `parent`.
Point pointInSubview(const View& child, Point point);

// Whether one of `children` (direct subviews of the view `point` is given in) with an
// alpha above `minimumAlpha` says the point is inside it.
bool pointInsideAny(const std::vector<std::shared_ptr<View>>& children, Point point, const Event* event,
                    double minimumAlpha);

// Alpha thresholds: only children the hit test would see, or every child.
inline constexpr double kVisibleAlpha = 0.01;
inline constexpr double kAnyAlpha = -std::numeric_limits<double>::infinity();

} // namespace qm
