/*
 * Evaluates easing curves on progress in [0, 1], where inputs at or below 0 give 0 and inputs at
 * or above 1 give 1. Cubic curves are Bézier curves from (0,0) to (1,1): the x curve is inverted
 * with Newton's method, or bisection if Newton misses, and the y curve is read at the parameter
 * found. Springs are a critically damped or underdamped oscillator whose frequency spring() picks
 * so the motion has decayed to a thousandth by the end of the duration.
 */
#include "platform/animation/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace qm {

TimingFunction TimingFunction::linear() { return {}; }
TimingFunction TimingFunction::easeIn() { return cubic(0.42, 0, 1, 1); }
TimingFunction TimingFunction::easeOut() { return cubic(0, 0, 0.58, 1); }
TimingFunction TimingFunction::easeInEaseOut() { return cubic(0.42, 0, 0.58, 1); }
TimingFunction TimingFunction::defaultCurve() { return cubic(0.25, 0.1, 0.25, 1); }

TimingFunction TimingFunction::cubic(double x1, double y1, double x2, double y2)
{
    TimingFunction f;
    f.kind_ = Kind::Cubic;
    f.x1_ = x1, f.y1_ = y1, f.x2_ = x2, f.y2_ = y2;
    return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity, double duration)
{
    TimingFunction f;
    f.kind_ = Kind::Spring;
    f.zeta_ = std::clamp(dampingRatio, 0.01, 1.0);
    // Velocity is converted from distances per second to distances per whole duration: 2 per
    // second over 0.5 s becomes 1.
    f.velocity_ = initialVelocity * std::max(duration, 0.0);
    // Natural frequency (per whole duration) chosen so that the remaining distance is
    // below 1/1000 when the duration ends: the spring visibly settles right then.
    const double eps = 1e-3;
    if (f.zeta_ >= 1.0) {
        // (1 + u) e^-u = eps, solved by Newton's method.
        double u = 9.0;
        for (int i = 0; i < 20; ++i) {
            double g = (1 + u) * std::exp(-u) - eps;
            double dg = -u * std::exp(-u);
            u -= g / dg;
        }
        f.omega_ = u;
    } else {
        // Underdamped: the envelope e^(−ζω) must reach 1/1000 at x = 1, so ω = ln(1000)/ζ, about
        // 6.91/ζ; ζ = 0.5 gives about 13.8.
        f.omega_ = -std::log(eps) / f.zeta_;
    }
    return f;
}

namespace {

double bezier(double a, double b, double t)
{
    // One coordinate of a cubic from 0 to 1 with inner control values a and b.
    double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// Derivative of bezier with respect to t, the slope Newton's method divides by.
double bezierSlope(double a, double b, double t)
{
    double u = 1 - t;
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

} // namespace

double TimingFunction::operator()(double x) const
{
    if (x <= 0)
        return kind_ == Kind::Spring ? 0 : 0;
    if (x >= 1)
        return 1;
    switch (kind_) {
    case Kind::Linear:
        return x;
    case Kind::Cubic: {
        // Solve bezier_x(t) = x, then answer bezier_y(t).
        double t = x;
        for (int i = 0; i < 8; ++i) {
            double err = bezier(x1_, x2_, t) - x;
            double d = bezierSlope(x1_, x2_, t);
            if (std::abs(err) < 1e-7 || std::abs(d) < 1e-6)
                break;
            t -= err / d;
        }
        // If Newton left [0, 1] or missed, 40 halvings of [0, 1] narrow t to within about 1e-12.
        if (t < 0 || t > 1 || std::abs(bezier(x1_, x2_, t) - x) > 1e-5) {
            double lo = 0, hi = 1;
            t = x;
            for (int i = 0; i < 40; ++i) {
                if (bezier(x1_, x2_, t) < x)
                    lo = t;
                else
                    hi = t;
                t = (lo + hi) / 2;
            }
        }
        return bezier(y1_, y2_, t);
    }
    case Kind::Spring: {
        double u = omega_, v = velocity_;
        if (zeta_ >= 1.0)
            return 1 - std::exp(-u * x) * (1 + (u - v) * x);
        double wd = u * std::sqrt(1 - zeta_ * zeta_);
        double decay = std::exp(-zeta_ * u * x);
        // Underdamped form, which also starts at 0 with slope v and may rise above 1 before
        // settling.
        return 1 - decay * (std::cos(wd * x) + ((zeta_ * u - v) / wd) * std::sin(wd * x));
    }
    }
    return x;
}

} // namespace qm
