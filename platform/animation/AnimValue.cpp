/*
 * Implements the arithmetic on AnimValue. blend visits both variants with the Blend functor, which
 * interpolates field by field when both hold the same kind and answers the end value otherwise.
 * Paths interpolate through blendPaths only when their element lists line up. addLaps offsets a
 * value by k whole from-to distances for numbers, points and sizes. catmullRom runs a
 * per-component spline for those same kinds and falls back to blend for any other kind or for
 * mixed kinds.
 */
#include "platform/animation/AnimValue.h"

#include <algorithm>

namespace qm {

namespace {

// Unclamped, so t outside [0, 1] extrapolates: lerp(10, 20, 1.2) gives 22.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Visitor for std::visit over two AnimValues. Overload resolution picks the matching same-kind
// operator, or the template catch-all when the kinds differ.
struct Blend {
    double t;
    AnimValue operator()(double a, double b) const { return lerp(a, b, t); }
    AnimValue operator()(Point a, Point b) const { return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
    AnimValue operator()(Size a, Size b) const { return Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)}; }
    AnimValue operator()(Rect a, Rect b) const
    {
        return Rect{lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t)};
    }
    AnimValue operator()(Color a, Color b) const
    {
        // Each channel is clamped to [0, 1] so an overshooting t cannot push a component out of
        // range: r from 0.2 to 0.8 at t = 1.5 gives 1.1, which is clamped to 1.
        auto c = [&](double x, double y) { return std::clamp(lerp(x, y, t), 0.0, 1.0); };
        return Color{c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), c(a.a, b.a)};
    }
    AnimValue operator()(AffineTransform a, AffineTransform b) const
    {
        return AffineTransform{lerp(a.a, b.a, t), lerp(a.b, b.b, t), lerp(a.c, b.c, t),
                               lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
    }
    AnimValue operator()(const PathRef& a, const PathRef& b) const
    {
        // A null path on either side cannot be interpolated, so the start path shows until t
        // reaches 1 and the end path shows from then on.
        if (!a || !b)
            return t < 1 ? a : b;
        return makePath(blendPaths(*a, *b, t));
    }
    // Mixed kinds, such as a double against a Point, jump straight to the end value whatever t is.
    template <class A, class B>
    AnimValue operator()(const A&, const B& b) const { return b; }
};

} // namespace

// Answers `to` unchanged when the element counts differ or any element at the same index has a
// different type. Otherwise it interpolates each element's stored points at t and rebuilds the
// element.
BezierPath blendPaths(const BezierPath& from, const BezierPath& to, double t)
{
    const auto& a = from.elements();
    const auto& b = to.elements();
    if (a.size() != b.size())
        return to;
    BezierPath out;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type)
            return to;
        Point p[3];
        for (int j = 0; j < 3; ++j)
            p[j] = a[i].points[j] + (b[i].points[j] - a[i].points[j]) * t;
        switch (a[i].type) {
        case BezierPath::ElementType::moveTo: out.moveTo(p[0]); break;
        case BezierPath::ElementType::lineTo: out.lineTo(p[0]); break;
        // Passes p[2] first, then p[0] and p[1], mapping the stored point order onto curveTo's
        // parameter order.
        case BezierPath::ElementType::curveTo: out.curveTo(p[2], p[0], p[1]); break;
        case BezierPath::ElementType::close: out.close(); break;
        }
    }
    return out;
}

AnimValue blend(const AnimValue& a, const AnimValue& b, double t)
{
    return std::visit(Blend{t}, a, b);
}

AnimValue addLaps(const AnimValue& value, const AnimValue& from, const AnimValue& to, double k)
{
    // No offset is needed for k of 0. Example: value 5 on a 0→10 number animation with k = 2 gives
    // 5 + 2·10 = 25.
    if (k == 0)
        return value;
    // The kind is taken from `value`, and std::get on `from` and `to` throws
    // std::bad_variant_access if they hold a different kind.
    if (auto* v = std::get_if<double>(&value))
        return *v + k * (std::get<double>(to) - std::get<double>(from));
    if (auto* v = std::get_if<Point>(&value)) {
        auto f = std::get<Point>(from), e = std::get<Point>(to);
        return Point{v->x + k * (e.x - f.x), v->y + k * (e.y - f.y)};
    }
    if (auto* v = std::get_if<Size>(&value)) {
        auto f = std::get<Size>(from), e = std::get<Size>(to);
        return Size{v->width + k * (e.width - f.width), v->height + k * (e.height - f.height)};
    }
    return value; // colours, transforms and paths do not accumulate
}

AnimValue catmullRom(const AnimValue& p0, const AnimValue& p1, const AnimValue& p2, const AnimValue& p3, double t)
{
    // Uniform Catmull-Rom on one scalar: it gives b at t = 0 and c at t = 1. Example: a=0, b=1,
    // c=2, d=3 at t = 0.5 gives 1.5.
    auto cr = [t](double a, double b, double c, double d) {
        double t2 = t * t, t3 = t2 * t;
        return 0.5 * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    // All four points must hold the same kind, otherwise the segment falls back to a straight
    // blend from p1 to p2.
    if (p1.index() != p0.index() || p1.index() != p2.index() || p1.index() != p3.index())
        return blend(p1, p2, t);
    if (auto* b = std::get_if<double>(&p1))
        return cr(std::get<double>(p0), *b, std::get<double>(p2), std::get<double>(p3));
    if (auto* b = std::get_if<Point>(&p1)) {
        auto a = std::get<Point>(p0), c = std::get<Point>(p2), d = std::get<Point>(p3);
        return Point{cr(a.x, b->x, c.x, d.x), cr(a.y, b->y, c.y, d.y)};
    }
    if (auto* b = std::get_if<Size>(&p1)) {
        auto a = std::get<Size>(p0), c = std::get<Size>(p2), d = std::get<Size>(p3);
        return Size{cr(a.width, b->width, c.width, d.width), cr(a.height, b->height, c.height, d.height)};
    }
    // Rects, colours, transforms and paths have no spline form here and blend linearly.
    return blend(p1, p2, t);
}

} // namespace qm
