#pragma once
// A path of lines and cubic curves in points (y grows down), with the stroke settings
// that go with it. Quadratic curves and arcs are stored as cubics.

#include "platform/graphics/Geometry.h"

#include <cairo.h>

#include <optional>
#include <vector>

namespace qm {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };
enum class FillRule { nonZero, evenOdd };

class BezierPath {
public:
    enum class ElementType { moveTo, lineTo, curveTo, close };
    struct Element {
        ElementType type;
        Point points[3]; // moveTo/lineTo: [0]; curveTo: control 1, control 2, end
        friend bool operator==(const Element&, const Element&) = default;
    };

    double lineWidth = 1.0;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10.0;
    FillRule fillRule = FillRule::nonZero;

    BezierPath() = default;
    static BezierPath rect(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double cornerRadius);
    static BezierPath ellipse(const Rect& r);
    // A rounded rectangle whose short sides are half circles.
    static BezierPath capsule(const Rect& r);
    // The region within `radius` of the segment a-b (a disc when a == b).
    static BezierPath capsule(Point a, Point b, double radius);
    static BezierPath circle(Point center, double radius);

    void moveTo(Point p);
    // Without a current point a line or curve starts with a move to its start.
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void quadCurveTo(Point end, Point control);
    // Clockwise on screen means growing angles (y points down). Joins the current point
    // to the arc's start with a line, or moves there when there is none.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath& other);
    void removeAllPoints();

    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const;
    const std::vector<Element>& elements() const { return elements_; }

    // Smallest rectangle around the drawn geometry (curve extremes, not control points;
    // stroke width not included). Empty rectangle at the origin for an empty path.
    Rect bounds() const;
    void apply(const AffineTransform& t);
    BezierPath transformed(const AffineTransform& t) const;

    // Appends the geometry to the context's current path, in its user space.
    void addTo(cairo_t* cr) const;
    // New path from the geometry, filled / stroked with this path's settings.
    void fill(cairo_t* cr) const;
    void stroke(cairo_t* cr) const;

    // The area the stroke covers at `width`, as a path to fill (non-zero). Built as the
    // union of round-ended segments of the flattened path, so it is exact for round caps
    // and joins (what the brush uses); other caps and joins come out rounded too.
    BezierPath strokedOutline(double width) const;

    // Whether `p` is inside the filled path under its fill rule.
    bool contains(Point p) const;

    friend bool operator==(const BezierPath& a, const BezierPath& b) { return a.elements_ == b.elements_; }

private:
    std::vector<Element> elements_;
};

} // namespace qm
