/*
 * Holds a layout number that either sits at its target or follows an animation made by the current
 * animation context. While it animates, a run loop observer ticks each frame to mark the owner for
 * layout, and value() samples the animation at the elapsed time. finish removes the observer and
 * runs the completion.
 */
#include "platform/views/LayoutValue.h"

#include "platform/animation/AnimationContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/View.h"

namespace qm {

namespace {
constexpr double kFrame = 1.0 / 60.0;

// Catches the value an animation shows for one key.
struct Sample : AnimationTarget {
    double value;
    std::optional<AnimValue> modelValue(const std::string&) const override { return value; }
    void setPresentationValue(const std::string&, const AnimValue& v) override
    {
        if (auto* d = std::get_if<double>(&v))
            value = *d;
    }
};
} // namespace

LayoutValue::LayoutValue(View* owner, std::string name, double initial)
    : owner_(owner), name_(std::move(name)), target_(initial)
{
}

LayoutValue::~LayoutValue()
{
    if (observer_)
        RunLoop::main().removeObserver(observer_);
    // The completion of the animation block must not wait for ever.
    if (animation_ && animation_->completion)
        animation_->completion(false);
}

double LayoutValue::value() const
{
    if (!animation_)
        return target_;
    // The sample starts at the target, so a key the animation does not write reads as the target.
    Sample s;
    s.value = target_;
    animation_->evaluate(RunLoop::main().now() - start_, s);
    return s.value;
}

void LayoutValue::set(double v)
{
    AnimationContext* ctx = AnimationContext::current();
    // The shown value is read before the old animation is finished, so a new animation starts from
    // what is on screen rather than from the old target.
    double shown = value();
    if (animation_)
        finish(false);
    target_ = v;
    if (ctx && ctx->enabled() && shown != v) {
        animation_ = ctx->makeAnimation("layout." + name_, shown, v);
        if (animation_) {
            start_ = RunLoop::main().now();
            observer_ = RunLoop::main().addObserver([this] { return tick(); });
        }
    }
    if (owner_)
        owner_->setNeedsLayout();
}

std::optional<double> LayoutValue::tick()
{
    if (!animation_)
        return std::nullopt;
    if (owner_)
        owner_->setNeedsLayout();
    double now = RunLoop::main().now();
    if (now - start_ >= animation_->endTime()) {
        finish(true);
        return std::nullopt;
    }
    return now + kFrame;
}

void LayoutValue::finish(bool finished)
{
    // The animation is moved out and the observer removed before the completion runs, so a
    // completion that sets the value again starts from a clean state.
    auto a = std::move(animation_);
    animation_ = nullptr;
    if (observer_) {
        RunLoop::main().removeObserver(observer_);
        observer_ = 0;
    }
    if (a && a->completion)
        a->completion(finished);
    // One more turn so the owner is laid out at the final value.
    if (finished)
        RunLoop::main().async([] {});
}

} // namespace qm
