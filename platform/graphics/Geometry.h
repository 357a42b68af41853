/*
 * Value types for 2-D layout: points, sizes, edge insets, rectangles, and an affine transform that
 * maps points and rectangles. Rect reads its edges through minX/maxX/minY/maxY, which take the
 * smaller and larger of origin and origin plus size, so a rectangle with a negative width or
 * height still reports ordered edges, although isEmpty counts it as empty. intersection and united
 * build their results from those ordered edges, so the results never have negative sizes.
 * AffineTransform composes with concat, and the translatedBy, scaledBy and rotatedBy helpers put
 * the new step before the existing transform.
 */
#pragma once
// Points, sizes, rectangles, edge insets and 2-D affine transforms in points.
// Rectangles grow right and down (origin at the top-left), as on the phone.

#include <algorithm>
#include <cmath>

namespace qm {

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator*(double s) const { return {x * s, y * s}; }
    double distance(const Point& o) const { return std::hypot(x - o.x, y - o.y); }
};

struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    friend bool operator==(const Rect&, const Rect&) = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Edges are ordered whatever the sign of the size: Rect(10, 0, -4, 5) gives minX 6 and maxX
    // 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Half-open on the far edges, as hit testing expects.
    bool contains(const Point& p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const
    {
        // Overlap must be strict, so two rectangles that only share an edge (maxX == o.minX) do
        // not intersect, and an empty rectangle never intersects anything.
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    Rect intersection(const Rect& o) const
    {
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // An overlap that is empty or only touching gives the default rectangle, which has zero
        // origin and zero size.
        if (x1 <= x0 || y1 <= y0)
            return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect united(const Rect& o) const
    {
        // An empty rectangle is ignored rather than counted as a point, so uniting a zero-size
        // rect at (100, 100) with (0, 0, 10, 10) gives (0, 0, 10, 10).
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    // Each side moves in by dx or dy, so Rect(0, 0, 10, 10).insetBy(2, 3) is (2, 3, 6, 4); large
    // insets give negative sizes, which isEmpty then reports.
    Rect insetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy}; }
    Rect inset(const EdgeInsets& e) const
    {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
};

// [a b 0; c d 0; tx ty 1] acting on row vectors: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // The default members form the identity matrix.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians)
    {
        double c = std::cos(radians), s = std::sin(radians);
        // With y growing downward, a positive angle turns clockwise on screen: rotation(pi/2) maps
        // (1, 0) to (0, 1).
        return {c, s, -s, c, 0, 0};
    }

    // The comparison is exact, so a rotation by 2*pi that leaves rounding residue is not reported
    // as the identity.
    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `o`.
    AffineTransform concat(const AffineTransform& o) const
    {
        // This is the row-vector product this * o, so concat(o).apply(p) equals o.apply(apply(p));
        // translation(5, 0).concat(scale(2, 2)) maps (1, 0) to (12, 0).
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    // The translation runs first and this transform second: scale(2, 2).translatedBy(5, 0) maps
    // (1, 0) to (6, 0) and then to (12, 0).
    AffineTransform translatedBy(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaledBy(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotatedBy(double r) const { return rotation(r).concat(*this); }
    double determinant() const { return a * d - b * c; }
    AffineTransform inverted() const
    {
        double det = determinant();
        // A singular transform, with determinant 0, comes back unchanged instead of inverted.
        if (det == 0)
            return *this;
        // This is the closed-form inverse of the 2x2 part, with the translation carried through
        // it; scale(2, 4) inverts to scale(0.5, 0.25).
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const
    {
        // All four corners are mapped because a rotation or shear can make any corner the extreme
        // one; the loop then takes their bounding box, whose size is never negative.
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

} // namespace qm
