/*
 * Records a path as moveTo, lineTo, curveTo and close elements, with every curve kept as a cubic.
 * Arcs and quadratics are converted to cubics when they are added. Shape builders such as
 * roundedRect, capsule and circle compose these primitives. bounds() computes an exact box from
 * the elements. addTo() replays the elements into a Cairo context for fill() and stroke().
 * strokedOutline() and contains() hand the path to a per-thread scratch context: Cairo flattens it
 * or tests the point, and the result comes back.
 */
#include "platform/graphics/BezierPath.h"

#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr double kPi = std::numbers::pi;

// A 1 x 1 context per thread for path queries that Cairo answers (hit tests, flattening).
cairo_t* scratchContext()
{
    // The surface and context are created once per thread and destroyed when that thread ends.
    struct Scratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Scratch()
        {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    thread_local Scratch scratch;
    // Path and matrix are reset on every call, so no caller sees what an earlier query left
    // behind.
    cairo_new_path(scratch.cr);
    cairo_identity_matrix(scratch.cr);
    return scratch.cr;
}

// Range of one coordinate of a cubic from p0 to p3 over t in [0, 1].
void cubicExtent(double p0, double p1, double p2, double p3, double& lo, double& hi)
{
    // The endpoints are always included. Only extrema strictly inside 0 < t < 1 are added below.
    lo = std::min(lo, std::min(p0, p3));
    hi = std::max(hi, std::max(p0, p3));
    // Derivative: 3[(a) t^2 + (b) t + c]
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    auto at = [&](double t) {
        if (t <= 0 || t >= 1)
            return;
        double u = 1 - t;
        double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    // When the t² coefficient vanishes, the derivative is linear with its single root at t = -c/b.
    // For p = 0, 1, 1, 0 that gives a = 0, b = -2, c = 1, so t = 0.5 and the value there is 0.75,
    // which becomes hi.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12)
            at(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // With no real roots the derivative never changes sign, so the curve is monotonic and its
    // endpoints already bound it.
    if (disc < 0)
        return;
    double sq = std::sqrt(disc);
    at((-b + sq) / (2 * a));
    at((-b - sq) / (2 * a));
}

} // namespace

BezierPath BezierPath::rect(const Rect& r)
{
    BezierPath p;
    p.moveTo({r.minX(), r.minY()});
    p.lineTo({r.maxX(), r.minY()});
    p.lineTo({r.maxX(), r.maxY()});
    p.lineTo({r.minX(), r.maxY()});
    p.close();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius)
{
    // The radius is clamped to half the shorter side, so the four corners cannot overlap. A radius
    // of zero or less falls back to a plain rectangle.
    double rad = std::clamp(radius, 0.0, std::min(std::abs(r.width()), std::abs(r.height())) / 2);
    if (rad <= 0)
        return rect(r);
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    BezierPath p;
    p.moveTo({x0 + rad, y0});
    p.addArc({x1 - rad, y0 + rad}, rad, -kPi / 2, 0, true);
    p.addArc({x1 - rad, y1 - rad}, rad, 0, kPi / 2, true);
    p.addArc({x0 + rad, y1 - rad}, rad, kPi / 2, kPi, true);
    p.addArc({x0 + rad, y0 + rad}, rad, kPi, 3 * kPi / 2, true);
    p.close();
    return p;
}

BezierPath BezierPath::ellipse(const Rect& r)
{
    BezierPath p = circle({0, 0}, 1);
    // The unit circle is scaled to the half-sizes first, then moved to the centre. Applying them
    // in that order keeps the centre from being scaled too.
    p.apply(AffineTransform::scale(r.width() / 2, r.height() / 2).concat(AffineTransform::translation(r.midX(), r.midY())));
    return p;
}

BezierPath BezierPath::capsule(const Rect& r) { return roundedRect(r, std::min(std::abs(r.width()), std::abs(r.height())) / 2); }

BezierPath BezierPath::capsule(Point a, Point b, double radius)
{
    BezierPath p;
    if (radius <= 0)
        return p;
    // For equal endpoints the angle is 0, and the capsule becomes a circle made of two half-turns.
    double theta = (a == b) ? 0.0 : std::atan2(b.y - a.y, b.x - a.x);
    // Both ends turn with growing angles, so every capsule winds the same way and
    // overlapping ones add up under the non-zero rule.
    p.addArc(b, radius, theta - kPi / 2, theta + kPi / 2, true);
    p.addArc(a, radius, theta + kPi / 2, theta + 3 * kPi / 2, true);
    p.close();
    return p;
}

BezierPath BezierPath::circle(Point center, double radius)
{
    BezierPath p;
    if (radius <= 0)
        return p;
    p.addArc(center, radius, 0, 2 * kPi, true);
    p.close();
    return p;
}

void BezierPath::moveTo(Point p) { elements_.push_back({ElementType::moveTo, {p, {}, {}}}); }

void BezierPath::lineTo(Point p)
{
    // With no current point, the point itself becomes the start, so a line from nothing has zero
    // length.
    if (!currentPoint())
        moveTo(p);
    elements_.push_back({ElementType::lineTo, {p, {}, {}}});
}

void BezierPath::curveTo(Point end, Point c1, Point c2)
{
    if (!currentPoint())
        moveTo(c1);
    elements_.push_back({ElementType::curveTo, {c1, c2, end}});
}

void BezierPath::quadCurveTo(Point end, Point c)
{
    auto start = currentPoint();
    if (!start) {
        moveTo(c);
        start = c;
    }
    // A quadratic with control c is exactly the cubic whose controls lie 2/3 of the way from each
    // end towards c. From (0,0) to (3,0) with c = (0,3), the controls are c1 = (0,2) and c2 =
    // (1,2).
    Point c1 = *start + (c - *start) * (2.0 / 3.0);
    Point c2 = end + (c - end) * (2.0 / 3.0);
    elements_.push_back({ElementType::curveTo, {c1, c2, end}});
}

void BezierPath::addArc(Point center, double radius, double start, double end, bool clockwise)
{
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(radius))
        return;
    radius = std::abs(radius);
    // End is moved by whole turns, so the sweep has the sign the direction asks for: positive for
    // clockwise, negative otherwise.
    if (clockwise)
        while (end < start)
            end += 2 * kPi;
    else
        while (end > start)
            end -= 2 * kPi;
    Point first{center.x + radius * std::cos(start), center.y + radius * std::sin(start)};
    // An arc continues an open subpath with a straight line to its first point; otherwise it
    // starts a new one.
    if (currentPoint())
        lineTo(first);
    else
        moveTo(first);
    double sweep = end - start;
    // Each piece covers at most a quarter turn. The 1e-9 keeps a sweep of exactly π/2 from
    // rounding up to two pieces.
    int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / pieces;
    // This factor places the cubic controls so each piece closely follows the circle. For a
    // quarter turn, k = 4/3·tan(π/8), about 0.5523 of the radius.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double a0 = start + step * i, a1 = (i + 1 == pieces) ? end : a0 + step;
        double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        Point p0{center.x + radius * c0, center.y + radius * s0};
        Point p1{center.x + radius * c1, center.y + radius * s1};
        elements_.push_back({ElementType::curveTo,
                             {{p0.x - k * radius * s0, p0.y + k * radius * c0}, {p1.x + k * radius * s1, p1.y - k * radius * c1}, p1}});
    }
}

void BezierPath::close()
{
    // Nothing is added to an empty path, and a subpath already closed is not closed twice.
    if (currentPoint() && elements_.back().type != ElementType::close)
        elements_.push_back({ElementType::close, {}});
}

void BezierPath::append(const BezierPath& other) { elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end()); }

void BezierPath::removeAllPoints() { elements_.clear(); }

std::optional<Point> BezierPath::currentPoint() const
{
    if (elements_.empty())
        return std::nullopt;
    const Element& last = elements_.back();
    switch (last.type) {
    case ElementType::moveTo:
    case ElementType::lineTo: return last.points[0];
    case ElementType::curveTo: return last.points[2];
    case ElementType::close:
        // After a close, the current point is the start of that subpath, which is the most recent
        // moveTo.
        for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
            if (it->type == ElementType::moveTo)
                return it->points[0];
        return std::nullopt;
    }
    return std::nullopt;
}

Rect BezierPath::bounds() const
{
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    auto add = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x, y0 = y1 = p.y, any = true;
            return;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    Point cur;
    for (const Element& e : elements_) {
        switch (e.type) {
        case ElementType::moveTo:
        case ElementType::lineTo:
            add(e.points[0]);
            cur = e.points[0];
            break;
        case ElementType::curveTo:
            // The curve's start is the previous element's end point, so cur has to be tracked
            // through every element.
            add(cur);
            add(e.points[2]);
            cubicExtent(cur.x, e.points[0].x, e.points[1].x, e.points[2].x, x0, x1);
            cubicExtent(cur.y, e.points[0].y, e.points[1].y, e.points[2].y, y0, y1);
            cur = e.points[2];
            break;
        case ElementType::close: break;
        }
    }
    return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

void BezierPath::apply(const AffineTransform& t)
{
    for (Element& e : elements_)
        for (Point& p : e.points)
            p = t.apply(p);
}

BezierPath BezierPath::transformed(const AffineTransform& t) const
{
    BezierPath copy = *this;
    copy.apply(t);
    return copy;
}

void BezierPath::addTo(cairo_t* cr) const
{
    for (const Element& e : elements_) {
        switch (e.type) {
        case ElementType::moveTo: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case ElementType::lineTo: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case ElementType::curveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case ElementType::close: cairo_close_path(cr); break;
        }
    }
}

void BezierPath::fill(cairo_t* cr) const
{
    cairo_new_path(cr);
    addTo(cr);
    cairo_set_fill_rule(cr, fillRule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

void BezierPath::stroke(cairo_t* cr) const
{
    cairo_new_path(cr);
    addTo(cr);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, lineCap == LineCap::round ? CAIRO_LINE_CAP_ROUND
                           : lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, lineJoin == LineJoin::round ? CAIRO_LINE_JOIN_ROUND
                            : lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, miterLimit);
    cairo_stroke(cr);
}

BezierPath BezierPath::strokedOutline(double width) const
{
    BezierPath out;
    out.lineWidth = width;
    out.lineCap = LineCap::round;
    out.lineJoin = LineJoin::round;
    out.fillRule = FillRule::nonZero;
    // Each segment becomes a capsule of radius width/2 around it. A non-positive or NaN width
    // gives an empty outline.
    double r = width / 2;
    if (!(r > 0) || elements_.empty())
        return out;
    cairo_t* cr = scratchContext();
    // A tolerance of 0.05 controls how closely the flattened lines follow the curves before they
    // are turned into capsules.
    cairo_set_tolerance(cr, 0.05);
    addTo(cr);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    if (flat->status != CAIRO_STATUS_SUCCESS) {
        cairo_path_destroy(flat);
        return out;
    }
    Point start, cur;
    bool hasSegment = false;
    // Each record in Cairo's path data starts with a header whose length counts the header plus
    // its points. Stepping by that length visits one record at a time.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t& h = flat->data[i];
        switch (h.header.type) {
        case CAIRO_PATH_MOVE_TO:
            start = cur = {flat->data[i + 1].point.x, flat->data[i + 1].point.y};
            hasSegment = false;
            break;
        case CAIRO_PATH_LINE_TO: {
            Point p{flat->data[i + 1].point.x, flat->data[i + 1].point.y};
            // Consecutive capsules overlap at the shared end, which gives the round join.
            out.append(capsule(cur, p, r));
            cur = p;
            hasSegment = true;
            break;
        }
        case CAIRO_PATH_CLOSE_PATH:
            // Closing adds the segment back to the subpath's start, unless it is already there or
            // the subpath has no segments, such as a lone moveTo.
            if (hasSegment && !(cur == start))
                out.append(capsule(cur, start, r));
            cur = start;
            break;
        case CAIRO_PATH_CURVE_TO: break; // not produced by a flat copy
        }
    }
    cairo_path_destroy(flat);
    return out;
}

bool BezierPath::contains(Point p) const
{
    if (elements_.empty())
        return false;
    cairo_t* cr = scratchContext();
    addTo(cr);
    cairo_set_fill_rule(cr, fillRule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // The test uses the same fill rule that fill() would, so it agrees with what gets painted.
    bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_new_path(cr);
    return inside;
}

} // namespace qm
