#pragma once
// Maps the linear progress of an animation (0…1 of its duration) to the progress of its
// value: linear, the standard cubic curves, or a spring that may overshoot.

namespace qm {

class TimingFunction {
public:
    static TimingFunction linear();
    static TimingFunction easeIn();
    static TimingFunction easeOut();
    static TimingFunction easeInEaseOut();
    static TimingFunction defaultCurve();
    static TimingFunction cubic(double x1, double y1, double x2, double y2);
    // A damped spring that comes to rest at the end of the duration. The damping ratio
    // is clamped to (0, 1]; 1 never overshoots. `initialVelocity` is in whole distances
    // per second, so it needs the duration to be expressed in progress units.
    static TimingFunction spring(double dampingRatio, double initialVelocity, double duration);

    double operator()(double progress) const;
    bool isSpring() const { return kind_ == Kind::Spring; }

private:
    enum class Kind { Linear, Cubic, Spring };
    Kind kind_ = Kind::Linear;
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
    double zeta_ = 1, omega_ = 0, velocity_ = 0; // spring, in progress units
};

} // namespace qm
