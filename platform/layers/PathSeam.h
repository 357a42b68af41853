#pragma once
// Temporary seam: the vector path the layers draw (shape paths, shadow paths), kept as
// plain elements replayed onto cairo. It gives way to the graphics BezierPath once that
// lands; layer code only uses the calls below.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

namespace qm {

struct PathElement {
    enum Kind { Move, Line, Curve, Close } kind = Move;
    Point p[3]; // Move/Line: p[0]; Curve: control 1, control 2, end
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

class PathData {
public:
    enum class FillRule { NonZero, EvenOdd };

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point p);
    void close();
    // Circular arc in radians, angles growing clockwise on screen (y down).
    void addArc(Point center, double radius, double start, double end, bool clockwise);
    void append(const PathData& other);

    static PathData rect(const Rect& r);
    static PathData ellipse(const Rect& r);
    // Corner radius clamped to half the shorter side; `continuous` uses the smoother
    // corner whose curvature ramps up instead of jumping at the tangent points.
    static PathData roundedRect(const Rect& r, double radius, bool continuous = false);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<PathElement>& elements() const { return elements_; }
    Rect bounds() const; // of all points, control points included
    PathData applying(const AffineTransform& t) const;
    // Point by point when both paths have the same elements, else the end value.
    PathData interpolated(const PathData& to, double t) const;
    void replay(cairo_t* cr) const;
    friend bool operator==(const PathData&, const PathData&) = default;

private:
    std::vector<PathElement> elements_;
};

using PathRef = std::shared_ptr<const PathData>;

inline PathRef makePath(PathData p) { return std::make_shared<const PathData>(std::move(p)); }

} // namespace qm
