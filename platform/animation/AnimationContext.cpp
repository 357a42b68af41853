/*
 * Keeps a stack of open animation contexts through g_current and each context's outer_ pointer,
 * and ties every animation a context makes to one shared completion record. perform pushes the
 * context, runs the changes, pops it and closes the record. makeAnimation counts each animation it
 * hands out, and that animation's completion uncounts it. The record calls back once, after it is
 * closed and no animation is outstanding.
 */
#include "platform/animation/AnimationContext.h"

#include "platform/foundation/RunLoop.h"

namespace qm {

namespace {
// The innermost open context; each context's outer_ links to the one it was opened inside.
AnimationContext* g_current = nullptr; // main thread only
}

// Shared by the context and the completion closures of its animations, so it outlives the context.
// closed holds firing back while perform may still add animations, and fired limits the callback
// to one run.
struct AnimationContext::Completion {
    std::function<void(bool)> fn;
    int outstanding = 0;
    bool allFinished = true;
    bool closed = false;
    bool fired = false;

    void fireIfDone()
    {
        if (!closed || outstanding > 0 || fired)
            return;
        fired = true;
        if (fn)
            fn(allFinished);
    }
};

AnimationContext::AnimationContext(double duration, double delay, std::optional<double> dampingRatio,
                                   double initialVelocity, AnimationOptions options,
                                   std::function<void(bool)> completion)
    : enabled_(true), duration_(std::max(0.0, duration)), delay_(std::max(0.0, delay)), options_(options)
{
    // A damping ratio selects a spring over the whole duration, and the curve option is then not
    // used.
    if (dampingRatio) {
        timing_ = TimingFunction::spring(*dampingRatio, initialVelocity, duration_);
    } else {
        switch (options.curve) {
        case AnimationOptions::Curve::EaseInOut: timing_ = TimingFunction::easeInEaseOut(); break;
        case AnimationOptions::Curve::EaseIn: timing_ = TimingFunction::easeIn(); break;
        case AnimationOptions::Curve::EaseOut: timing_ = TimingFunction::easeOut(); break;
        case AnimationOptions::Curve::Linear: timing_ = TimingFunction::linear(); break;
        }
    }
    completion_ = std::make_shared<Completion>();
    completion_->fn = std::move(completion);
}

// The private default constructor leaves enabled_ false and no completion record, so makeAnimation
// answers nothing and perform reports nothing.
AnimationContext AnimationContext::disabled() { return AnimationContext(); }

AnimationContext::~AnimationContext()
{
    // Restores the outer context if this one is destroyed while still current.
    if (g_current == this)
        g_current = outer_;
}

AnimationContext* AnimationContext::current() { return g_current; }

void AnimationContext::perform(const std::function<void()>& changes)
{
    // Links to whatever is current when perform runs, which is how contexts nest.
    outer_ = g_current;
    g_current = this;
    if (changes)
        changes();
    g_current = outer_;
    if (!completion_)
        return;
    // Once closed, the last outstanding animation to end fires the completion.
    completion_->closed = true;
    if (completion_->outstanding == 0) {
        // Nothing animated: report on the next turn, as a finished animation would.
        auto c = completion_;
        RunLoop::main().async([c] { c->fireIfDone(); });
    }
}

std::shared_ptr<Animation> AnimationContext::makeAnimation(const std::string& keyPath, const AnimValue& from,
                                                           const AnimValue& to)
{
    if (!enabled_)
        return nullptr;
    auto a = std::make_shared<BasicAnimation>(keyPath);
    a->fromValue = from;
    a->toValue = to;
    // A zero duration becomes one microsecond so the animation still runs, ends and reports.
    a->duration = duration_ > 0 ? duration_ : 1e-6;
    a->beginTime = delay_;
    a->fillMode = FillMode::Backwards; // shows the start value while the delay runs
    // Cross-dissolve transitions fade linearly whatever curve or spring the context has.
    a->timingFunction = options_.crossDissolve ? TimingFunction::linear() : timing_;
    a->blocksInteraction = !options_.allowUserInteraction;
    auto c = completion_;
    // Counted before the animation is returned, so the completion waits for it. Any animation that
    // ends unfinished makes the whole completion report false.
    c->outstanding++;
    a->completion = [c](bool finished) {
        c->outstanding--;
        c->allFinished = c->allFinished && finished;
        c->fireIfDone();
    };
    return a;
}

} // namespace qm
