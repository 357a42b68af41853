/*
 * Drives each animation from a parent time. evaluate turns t into local time through beginTime,
 * speed and timeOffset, applies fill modes at both ends and splits the result into a lap count and
 * a position in the cycle. It folds back the return half of autoreversing cycles and hands a
 * fraction in [0, 1] to the subclass's applyAt. BasicAnimation blends from/to, taking the model
 * value for an open end. KeyframeAnimation finds a segment among its values and interpolates by
 * calculation mode, and AnimationGroup re-evaluates its children at its own local time.
 */
#include "platform/animation/Animation.h"

#include <algorithm>
#include <cmath>

namespace qm {

// A repeatCount of 0 or below counts as one pass; fractional counts such as 2.5 stay fractional.
double Animation::iterations() const { return repeatCount > 0 ? repeatCount : 1.0; }

double Animation::cycleDuration() const
{
    // A non-positive duration falls back to 0.25 s, as evaluate and AnimationGroup also do.
    // Autoreversing doubles the cycle: 0.5 s forward plus 0.5 s back makes a 1 s cycle.
    double d = duration > 0 ? duration : 0.25;
    return autoreverses ? 2 * d : d;
}

double Animation::endTime() const
{
    // A zero or negative speed, or an endless repeat, never ends. Example: beginTime 1, duration
    // 0.5, repeatCount 3, speed 2 and timeOffset 0 end at 1 + 1.5/2 = 1.75.
    if (speed <= 0 || std::isinf(iterations()))
        return kEndless;
    return beginTime + (iterations() * cycleDuration() - timeOffset) / speed;
}

bool Animation::isMoving(double t) const
{
    if (speed == 0)
        return false;
    double end = endTime();
    // Before the start (with a 1e-9 tolerance) it still counts as moving, so the caller keeps
    // scheduling frames until the delay runs out.
    return t >= beginTime - 1e-9 ? t < end : true; // waiting for a delayed start also wants frames soon
}

bool Animation::evaluate(double t, AnimationTarget& target) const
{
    const double d = duration > 0 ? duration : 0.25;
    const double cycle = cycleDuration();
    const double active = iterations() * cycle;
    double local;
    if (t < beginTime) {
        if (fillMode != FillMode::Backwards && fillMode != FillMode::Both)
            return false;
        // With a backwards fill, the time before the start shows the state at timeOffset.
        local = timeOffset;
    } else {
        local = (t - beginTime) * speed + timeOffset;
    }
    // Negative local time is held at the start.
    local = std::max(0.0, local);
    bool ended = false;
    if (local >= active) {
        // Past the end, only a forwards fill or removedOnCompletion = false keeps it showing, with
        // the time pinned to the end of the active span.
        if (fillMode != FillMode::Forwards && fillMode != FillMode::Both && removedOnCompletion)
            return false;
        local = active;
        ended = true;
    }
    double lap = std::floor(local / cycle);
    double within = local - lap * cycle;
    // At the exact end, floor would open a new lap at position 0 and show the start value, so this
    // steps back one lap to the end of the last cycle. Example: duration 1 and repeatCount 2 give
    // local 2, lap 2 and within 0, corrected to lap 1 and within 1.
    if (ended && within < 1e-12 && lap > 0) {
        lap -= 1;
        within = cycle;
    }
    // The return half of an autoreversing cycle is mirrored: with d = 1, within 1.3 becomes 0.7.
    if (autoreverses && within > d)
        within = 2 * d - within;
    applyAt(std::clamp(within / d, 0.0, 1.0), lap, target);
    return true;
}

void BasicAnimation::applyAt(double fraction, double lap, AnimationTarget& target) const
{
    std::optional<AnimValue> model;
    // The model is read only when an end is open; if both ends are open, both use it.
    if (!fromValue || !toValue)
        model = target.modelValue(keyPath);
    const AnimValue* from = fromValue ? &*fromValue : (model ? &*model : nullptr);
    const AnimValue* to = toValue ? &*toValue : (model ? &*model : nullptr);
    // When there is no value for an open end, nothing is written.
    if (!from || !to)
        return;
    AnimValue v = blend(*from, *to, timingFunction(fraction));
    // Cumulative repeats add one whole from-to distance per completed lap.
    if (cumulative && lap > 0)
        v = addLaps(v, *from, *to, lap);
    target.setPresentationValue(keyPath, v);
}

std::pair<size_t, double> KeyframeAnimation::segmentAt(double p) const
{
    const size_t n = values.size();
    if (n < 2)
        return {0, 0};
    // Without one key time per value, value i sits at i/(n−1), so four values sit at 0, 1/3, 2/3
    // and 1.
    auto timeOf = [&](size_t i) { return keyTimes.size() == n ? keyTimes[i] : double(i) / double(n - 1); };
    if (p <= timeOf(0))
        return {0, 0};
    for (size_t i = 0; i + 1 < n; ++i) {
        double t0 = timeOf(i), t1 = timeOf(i + 1);
        // The last segment also takes any p beyond the final key time, clamped to 1 below. A
        // zero-length segment reports local 1.
        if (p <= t1 || i + 2 == n) {
            double span = t1 - t0;
            double local = span > 0 ? (p - t0) / span : 1.0;
            return {i, std::clamp(local, 0.0, 1.0)};
        }
    }
    return {n - 2, 1.0};
}

void KeyframeAnimation::applyAt(double fraction, double lap, AnimationTarget& target) const
{
    const size_t n = values.size();
    if (n == 0)
        return;
    AnimValue v = values[0];
    if (n > 1) {
        auto [i, local] = segmentAt(timingFunction(fraction));
        switch (calculationMode) {
        case CalculationMode::Discrete:
            // Discrete shows the segment's first value until the segment is fully reached, then
            // the next value.
            v = values[local >= 1.0 ? i + 1 : i];
            break;
        case CalculationMode::Linear:
            v = blend(values[i], values[i + 1], local);
            break;
        case CalculationMode::Cubic: {
            // At either end of the list the missing neighbour repeats the segment's own end point.
            const AnimValue& p0 = values[i == 0 ? 0 : i - 1];
            const AnimValue& p3 = values[std::min(i + 2, n - 1)];
            v = catmullRom(p0, values[i], values[i + 1], p3, local);
            break;
        }
        }
    }
    if (cumulative && lap > 0)
        v = addLaps(v, values.front(), values.back(), lap);
    target.setPresentationValue(keyPath, v);
}

std::shared_ptr<Animation> AnimationGroup::clone() const
{
    // Copies the group, then replaces each shared child with its own clone so the copy and the
    // original share no children.
    auto copy = std::make_shared<AnimationGroup>(*this);
    for (auto& a : copy->animations)
        a = a->clone();
    return copy;
}

void AnimationGroup::applyAt(double fraction, double, AnimationTarget& target) const
{
    const double d = duration > 0 ? duration : 0.25;
    // Children are evaluated in the group's local seconds, the eased fraction times the group's
    // duration, so a child's beginTime counts from the group's start. The lap argument is not
    // used.
    const double t = timingFunction(fraction) * d;
    for (auto& a : animations)
        a->evaluate(t, target);
}

} // namespace qm
