/*
 * GoogleTest finds these PrintTo overloads in namespace qm and uses them to print geometry values
 * when an assertion fails.
 */
#pragma once
// Readable failure messages for geometry values.

#include "platform/graphics/Geometry.h"

#include <ostream>

namespace qm {

// Example output: (12, 0, 179 x 100).
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

} // namespace qm
