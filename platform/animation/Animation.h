#pragma once
// Animations of layer properties on the run loop's clock: basic (from/to), key-frame
// and groups, with delay, repeats, speed, fill and completion. An animation never
// changes the model; its target only receives presentation values.

#include "platform/animation/AnimValue.h"
#include "platform/animation/TimingFunction.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// What an animation writes into: presentation values by key path, and the model value
// for a key path when an animation leaves an end open.
class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    virtual std::optional<AnimValue> modelValue(const std::string& keyPath) const = 0;
    virtual void setPresentationValue(const std::string& keyPath, const AnimValue& value) = 0;
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation {
public:
    static constexpr double kEndless = std::numeric_limits<double>::infinity();

    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> clone() const = 0;

    double duration = 0.25;
    double beginTime = 0;      // seconds after the parent's start (top level: after being added)
    double timeOffset = 0;     // local time shown at the start; with speed 0 the time it holds
    double repeatCount = 0;    // 0 or 1: once; kEndless: for ever
    double speed = 1;          // 0 holds the animation still
    bool autoreverses = false;
    bool cumulative = false;   // each repeat starts where the last one ended
    bool removedOnCompletion = true; // false keeps showing the end value
    FillMode fillMode = FillMode::Removed;
    TimingFunction timingFunction = TimingFunction::linear();
    bool blocksInteraction = false; // view animations without the allow-interaction option
    std::function<void(bool finished)> completion;

    // Writes the values for `t` seconds after the start (parent time). Answers whether
    // the animation shows anything at that time.
    bool evaluate(double t, AnimationTarget& target) const;
    // Seconds after the start at which it ends; infinity when it never does.
    double endTime() const;
    // Whether it is moving at `t` (frames are needed), as opposed to waiting or holding.
    bool isMoving(double t) const;

protected:
    virtual void applyAt(double fraction, double lap, AnimationTarget& target) const = 0;
    double cycleDuration() const;
    double iterations() const;
};

class BasicAnimation : public Animation {
public:
    explicit BasicAnimation(std::string keyPath = {}) : keyPath(std::move(keyPath)) {}
    std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

    std::string keyPath;
    std::optional<AnimValue> fromValue; // open: the model value
    std::optional<AnimValue> toValue;   // open: the model value

protected:
    void applyAt(double fraction, double lap, AnimationTarget& target) const override;
};

class KeyframeAnimation : public Animation {
public:
    enum class CalculationMode { Linear, Cubic, Discrete };
    explicit KeyframeAnimation(std::string keyPath = {}) : keyPath(std::move(keyPath)) {}
    std::shared_ptr<Animation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }

    std::string keyPath;
    std::vector<AnimValue> values;
    // One time in [0, 1] per value, ascending; any other count spreads the values evenly.
    std::vector<double> keyTimes;
    CalculationMode calculationMode = CalculationMode::Linear;

    // Index of the segment and the progress inside it at overall progress p.
    std::pair<size_t, double> segmentAt(double p) const;

protected:
    void applyAt(double fraction, double lap, AnimationTarget& target) const override;
};

class AnimationGroup : public Animation {
public:
    std::shared_ptr<Animation> clone() const override;
    std::vector<std::shared_ptr<Animation>> animations;

protected:
    void applyAt(double fraction, double lap, AnimationTarget& target) const override;
};

} // namespace qm
