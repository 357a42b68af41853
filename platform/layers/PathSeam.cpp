/*
 * Builds vector paths as a flat list of move, line, cubic curve and close elements and replays
 * them onto cairo. Arcs, ellipses and rounded rectangles become cubics as they are added, so
 * bounds, transforming, blending and replay only meet those four kinds.
 */
#include "platform/layers/PathSeam.h"

#include <cairo.h>

#include <cmath>

namespace qm {

void PathData::moveTo(Point p) { elements_.push_back({PathElement::Move, {p, {}, {}}}); }
void PathData::lineTo(Point p)
{
    // A line into an empty path becomes its first move, so no path starts with a line.
    if (elements_.empty())
        moveTo(p);
    else
        elements_.push_back({PathElement::Line, {p, {}, {}}});
}
void PathData::curveTo(Point c1, Point c2, Point p)
{
    // An empty path starts at the first control point.
    if (elements_.empty())
        moveTo(c1);
    elements_.push_back({PathElement::Curve, {c1, c2, p}});
}
void PathData::close() { elements_.push_back({PathElement::Close, {}}); }
void PathData::append(const PathData& other) { elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end()); }

void PathData::addArc(Point c, double r, double start, double end, bool clockwise)
{
    // Split into pieces of at most a quarter turn, each one cubic.
    double sweep = end - start;
    // Clockwise sweeps are made non-negative, counterclockwise ones non-positive: start 0, end
    // -π/2 clockwise gives 3π/2, drawn as three quarter-turn curves. Equal angles keep a sweep of
    // 0, still one curve of zero length.
    if (clockwise) {
        while (sweep < 0)
            sweep += 2 * M_PI;
    } else {
        while (sweep > 0)
            sweep -= 2 * M_PI;
    }
    // Without this, start 0 and end 2π counterclockwise would normalize to a sweep of 0 and draw
    // nothing.
    if (std::abs(end - start) >= 2 * M_PI)
        sweep = clockwise ? 2 * M_PI : -2 * M_PI;
    Point first{c.x + r * std::cos(start), c.y + r * std::sin(start)};
    // After an empty or closed path the arc begins a new subpath; otherwise a line joins the
    // current point to the arc's start.
    if (elements_.empty() || elements_.back().kind == PathElement::Close)
        moveTo(first);
    else
        lineTo(first);
    // The small subtraction keeps an exact quarter turn from rounding up to two pieces.
    int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (M_PI / 2) - 1e-9)));
    double step = sweep / pieces;
    // Handle length as a fraction of r; a quarter turn gives about 0.5523, the constant ellipse
    // uses, and its sign follows the direction of travel.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < pieces; ++i) {
        double b = a + step;
        Point p0{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        Point p3{c.x + r * std::cos(b), c.y + r * std::sin(b)};
        // Each control point lies on the circle's tangent at its end, k·r away.
        Point c1{p0.x - k * r * std::sin(a), p0.y + k * r * std::cos(a)};
        Point c2{p3.x + k * r * std::sin(b), p3.y - k * r * std::cos(b)};
        curveTo(c1, c2, p3);
        a = b;
    }
}

PathData PathData::rect(const Rect& r)
{
    PathData p;
    p.moveTo({r.minX(), r.minY()});
    p.lineTo({r.maxX(), r.minY()});
    p.lineTo({r.maxX(), r.maxY()});
    p.lineTo({r.minX(), r.maxY()});
    p.close();
    return p;
}

PathData PathData::ellipse(const Rect& r)
{
    PathData p;
    const double k = 0.5522847498;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    p.moveTo({cx + rx, cy});
    p.curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    p.curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    p.curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    p.curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    p.close();
    return p;
}

PathData PathData::roundedRect(const Rect& r, double radius, bool continuous)
{
    double limit = std::min(r.width(), r.height()) / 2;
    // A 100 by 40 rect with radius 30 is clamped to 20; a negative radius becomes 0 and falls to
    // the plain rectangle.
    radius = std::clamp(radius, 0.0, std::max(0.0, limit));
    if (radius <= 0)
        return rect(r);
    PathData p;
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    if (!continuous) {
        const double k = 0.5522847498 * radius;
        p.moveTo({x0 + radius, y0});
        p.lineTo({x1 - radius, y0});
        p.curveTo({x1 - radius + k, y0}, {x1, y0 + radius - k}, {x1, y0 + radius});
        p.lineTo({x1, y1 - radius});
        p.curveTo({x1, y1 - radius + k}, {x1 - radius + k, y1}, {x1 - radius, y1});
        p.lineTo({x0 + radius, y1});
        p.curveTo({x0 + radius - k, y1}, {x0, y1 - radius + k}, {x0, y1 - radius});
        p.lineTo({x0, y0 + radius});
        p.curveTo({x0, y0 + radius - k}, {x0 + radius - k, y0}, {x0 + radius, y0});
        p.close();
        return p;
    }
    // The smooth corner starts further along each edge (up to 1.28 r, less when the
    // side is short) and bends in one longer cubic, so curvature has no jump.
    double e = std::min(radius * 1.28, limit);
    double k = e * 0.64; // control distance from the corner along each edge
    p.moveTo({x0 + e, y0});
    p.lineTo({x1 - e, y0});
    p.curveTo({x1 - e + k, y0}, {x1, y0 + e - k}, {x1, y0 + e});
    p.lineTo({x1, y1 - e});
    p.curveTo({x1, y1 - e + k}, {x1 - e + k, y1}, {x1 - e, y1});
    p.lineTo({x0 + e, y1});
    p.curveTo({x0 + e - k, y1}, {x0, y1 - e + k}, {x0, y1 - e});
    p.lineTo({x0, y0 + e});
    p.curveTo({x0, y0 + e - k}, {x0 + e - k, y0}, {x0 + e, y0});
    p.close();
    return p;
}

// Control points count, so a curve's box can exceed what it draws; an empty path gives a zero rect
// at the origin.
Rect PathData::bounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (auto& e : elements_) {
        int n = e.kind == PathElement::Curve ? 3 : (e.kind == PathElement::Close ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            // The first point seeds both corners, so the origin is not included unless a point
            // lies there.
            if (!any) {
                x0 = x1 = e.p[i].x, y0 = y1 = e.p[i].y, any = true;
            }
            x0 = std::min(x0, e.p[i].x), x1 = std::max(x1, e.p[i].x);
            y0 = std::min(y0, e.p[i].y), y1 = std::max(y1, e.p[i].y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

PathData PathData::applying(const AffineTransform& t) const
{
    PathData out = *this;
    for (auto& e : out.elements_)
        for (auto& p : e.p)
            p = t.apply(p);
    return out;
}

PathData PathData::interpolated(const PathData& to, double t) const
{
    // A mismatch in element count or kind returns the end path, so such shapes jump instead of
    // morphing.
    if (elements_.size() != to.elements_.size())
        return to;
    PathData out = *this;
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].kind != to.elements_[i].kind)
            return to;
        // All three slots blend linearly; at t 0.25 a point going from x 0 to 8 sits at 2.
        for (int j = 0; j < 3; ++j)
            out.elements_[i].p[j] = elements_[i].p[j] + (to.elements_[i].p[j] - elements_[i].p[j]) * t;
    }
    return out;
}

void PathData::replay(cairo_t* cr) const
{
    // Adds to the context's current path without clearing, filling or stroking it.
    for (auto& e : elements_) {
        switch (e.kind) {
        case PathElement::Move: cairo_move_to(cr, e.p[0].x, e.p[0].y); break;
        case PathElement::Line: cairo_line_to(cr, e.p[0].x, e.p[0].y); break;
        case PathElement::Curve: cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
        case PathElement::Close: cairo_close_path(cr); break;
        }
    }
}

} // namespace qm
