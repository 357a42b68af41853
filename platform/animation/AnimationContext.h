#pragma once
// The block-based animation in progress: while one is open, property changes of
// view-backed layers become animations from their presentation value to the new model
// value with this context's timing. Contexts nest; an inner "no animation" context
// turns implicit animation off.

#include "platform/animation/Animation.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

struct AnimationOptions {
    enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };
    Curve curve = Curve::EaseInOut;
    bool allowUserInteraction = false;
    bool crossDissolve = false; // transitions: every change fades, even text colour
};

class AnimationContext {
public:
    // A spring when dampingRatio is set, else the options' curve.
    AnimationContext(double duration, double delay, std::optional<double> dampingRatio, double initialVelocity,
                     AnimationOptions options, std::function<void(bool)> completion);
    // A context in which nothing animates.
    static AnimationContext disabled();
    ~AnimationContext();
    AnimationContext(const AnimationContext&) = delete;
    AnimationContext& operator=(const AnimationContext&) = delete;

    // Opens the context for the changes made by `changes`, then closes it. The
    // completion runs once, after every animation it made has ended (finished = false
    // if any was replaced or removed early), or on the next turn if it made none.
    void perform(const std::function<void()>& changes);

    // The innermost open context, or none.
    static AnimationContext* current();
    bool enabled() const { return enabled_; }
    const AnimationOptions& options() const { return options_; }

    // An animation of `keyPath` from `from` to `to` with this context's timing, tied to
    // the context's completion. Nothing when the context is disabled.
    std::shared_ptr<Animation> makeAnimation(const std::string& keyPath, const AnimValue& from, const AnimValue& to);

private:
    AnimationContext() = default;
    struct Completion;
    bool enabled_ = false;
    double duration_ = 0, delay_ = 0;
    TimingFunction timing_;
    AnimationOptions options_;
    std::shared_ptr<Completion> completion_;
    AnimationContext* outer_ = nullptr;
};

} // namespace qm
