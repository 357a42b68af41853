#pragma once
// A value an animation can carry for one key path, with the arithmetic animations need:
// blending between two values and adding a whole lap for cumulative repeats.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/BezierPath.h"

#include <memory>

#include <variant>

namespace qm {

// Paths are shared and never changed once made.
using PathRef = std::shared_ptr<const BezierPath>;
inline PathRef makePath(BezierPath p) { return std::make_shared<const BezierPath>(std::move(p)); }
// Point by point when both paths have the same elements, else the end path.
BezierPath blendPaths(const BezierPath& from, const BezierPath& to, double t);

using AnimValue = std::variant<double, Point, Size, Rect, Color, AffineTransform, PathRef>;

// a + (b − a)·t; t may leave [0, 1] for springs that overshoot. Mismatched kinds give b.
AnimValue blend(const AnimValue& a, const AnimValue& b, double t);
// a + k·(b − a), the offset of k whole laps from `from` to `to` added to `value`.
AnimValue addLaps(const AnimValue& value, const AnimValue& from, const AnimValue& to, double k);
// Catmull-Rom through p1 and p2 (p0, p3 their neighbours), at t in [0, 1].
AnimValue catmullRom(const AnimValue& p0, const AnimValue& p1, const AnimValue& p2, const AnimValue& p3, double t);

} // namespace qm
