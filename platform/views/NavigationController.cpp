/*
 * Keeps the stack of screens as this controller's children and shows the top one's view in a
 * container view. Every change builds a new stack and goes through apply, which swaps the children
 * and inserts the new top view. apply then either finishes at once or slides both views by their
 * transforms. finishTransition removes the old view, ends the appearance calls and runs, in the
 * order asked, the changes deferIfBusy queued during the slide.
 */
#include "platform/views/NavigationController.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace qm {
namespace {

// Keeps every screen's view filling it; the slide moves views by their transforms,
// so layout never fights the animation.
class NavigationContainerView : public View {
protected:
    void layoutSubviews() override
    {
        Rect b = bounds();
        for (auto& s : subviews()) {
            // Views without a controller are left as they are.
            if (!s->viewController())
                continue;
            // Bounds and center are set rather than the frame, so a view in mid-slide keeps its
            // transform and layout does not undo the animation.
            s->setBounds({0, 0, b.size.width, b.size.height});
            s->setCenter({b.size.width / 2, b.size.height / 2});
        }
    }
};

} // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    if (root)
        addChild(std::move(root));
}

ViewController* NavigationController::topViewController() const
{
    return children().empty() ? nullptr : children().back().get();
}

void NavigationController::loadView()
{
    setView(std::make_shared<NavigationContainerView>());
    if (auto* top = topViewController()) {
        const auto& v = top->view();
        v->setFrame(view()->bounds());
        view()->addSubview(v);
    }
}

std::vector<ViewController*> NavigationController::appearanceChildren() const
{
    // During a slide the transition itself drives both screens.
    if (transitioning_ || !topViewController() || !isViewLoaded())
        return {};
    return {topViewController()};
}

bool NavigationController::deferIfBusy(std::function<void()> op)
{
    if (!transitioning_)
        return false;
    // Queued operations run from finishTransition, and the caller gets no result.
    pending_.push_back(std::move(op));
    return true;
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller || controller.get() == this || controller->parentViewController() ||
        controller->presentingViewController()) {
        logWarning("push: the screen is already shown elsewhere");
        return;
    }
    // The queued push keeps the controller alive but holds only a weak reference to this stack, so
    // a stack destroyed before the slide ends does nothing.
    std::weak_ptr<ViewController> self = weak_from_this();
    if (deferIfBusy([self, controller, animated] {
            if (auto s = self.lock())
                static_cast<NavigationController&>(*s).pushViewController(controller, animated);
        }))
        return;
    auto stack = children();
    stack.push_back(std::move(controller));
    apply(std::move(stack), animated, true);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    std::weak_ptr<ViewController> self = weak_from_this();
    if (deferIfBusy([self, animated] {
            if (auto s = self.lock())
                static_cast<NavigationController&>(*s).popViewController(animated);
        }))
        return nullptr;
    // With only the root left there is nothing to pop.
    if (children().size() < 2)
        return nullptr;
    auto stack = children();
    auto popped = stack.back();
    stack.pop_back();
    apply(std::move(stack), animated, false);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    std::weak_ptr<ViewController> self = weak_from_this();
    if (deferIfBusy([self, animated] {
            if (auto s = self.lock())
                static_cast<NavigationController&>(*s).popToRootViewController(animated);
        }))
        return {};
    if (children().size() < 2)
        return {};
    // For the stack [A, B, C] this returns [B, C] and leaves [A].
    std::vector<std::shared_ptr<ViewController>> popped(children().begin() + 1, children().end());
    apply({children().front()}, animated, false);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    if (controllers.empty()) {
        logWarning("setViewControllers: a navigation stack cannot be empty");
        return;
    }
    for (size_t i = 0; i < controllers.size(); ++i) {
        auto& c = controllers[i];
        // A screen counts as repeated when it appears earlier in the list.
        bool dup = std::find(controllers.begin(), controllers.begin() + long(i), c) != controllers.begin() + long(i);
        // A screen of this stack counts as presented when the stack is; that is no reason
        // to refuse it.
        bool elsewhere = c && c->parentViewController() != this &&
                         (c->parentViewController() || c->presentingViewController());
        if (!c || c.get() == this || dup || elsewhere) {
            logWarning("setViewControllers: a screen is missing, repeated or shown elsewhere");
            return;
        }
    }
    std::weak_ptr<ViewController> self = weak_from_this();
    if (deferIfBusy([self, controllers, animated] {
            if (auto s = self.lock())
                static_cast<NavigationController&>(*s).setViewControllers(controllers, animated);
        }))
        return;
    const auto& old = children();
    // With an old stack of [A, B], a new stack of [A, B, C] pushes because C is new, while a new
    // stack of [A] pops because A was already there.
    bool forward = std::find(old.begin(), old.end(), controllers.back()) == old.end();
    apply(std::move(controllers), animated, forward);
}

void NavigationController::apply(std::vector<std::shared_ptr<ViewController>> stack, bool animated, bool forward)
{
    std::shared_ptr<ViewController> from = children().empty() ? nullptr : children().back();
    std::shared_ptr<ViewController> to = stack.back();
    replaceChildren(std::move(stack));
    // A new stack with the same top only swaps the children; no views move and no appearance calls
    // are made.
    if (!isViewLoaded() || from == to)
        return;

    View& container = *view();
    // Screens that are still appearing get appearance calls but no slide; only a fully appeared
    // stack with an old top animates.
    bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    bool slide = animated && from && appearance() == Appearance::Appeared;
    Rect b = container.bounds();
    const auto& toView = to->view();
    // These are reset outside any surrounding animate block, so the new view starts at full bounds
    // instead of animating from a stale transform or frame.
    View::performWithoutAnimation([&] {
        toView->setTransform(AffineTransform::identity());
        toView->setFrame({0, 0, b.size.width, b.size.height});
    });
    // Pushes insert above the old view and pops below it. The incoming view slides over the old
    // one on a push and is uncovered by the leaving one on a pop.
    if (from && forward)
        container.insertSubviewAbove(toView, from->view().get());
    else if (from)
        container.insertSubviewBelow(toView, from->view().get());
    else
        container.addSubview(toView);

    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, slide);
        to->beginAppearanceTransition(true, slide);
    }
    if (!slide) {
        finishTransition(from, to, onScreen);
        return;
    }

    // This is set before the animation starts, so changes asked for in the meantime are queued.
    transitioning_ = true;
    double w = b.size.width;
    const auto& fromView = from->view();
    View::performWithoutAnimation(
        [&] { toView->setTransform(AffineTransform::translation(forward ? w : -w / 3, 0)); });
    std::weak_ptr<ViewController> self = weak_from_this();
    View::animate(
        kTransitionDuration, 0, 1.0, 0, {},
        [&] {
            toView->setTransform(AffineTransform::identity());
            fromView->setTransform(AffineTransform::translation(forward ? -w / 3 : w, 0));
        },
        [self, from, to, onScreen](bool) {
            if (auto s = self.lock())
                static_cast<NavigationController&>(*s).finishTransition(from, to, onScreen);
        });
}

void NavigationController::finishTransition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                            bool onScreen)
{
    if (from) {
        const auto& fv = from->view();
        fv->removeFromSuperview();
        View::performWithoutAnimation([&] { fv->setTransform(AffineTransform::identity()); });
    }
    // This is cleared before the appearance calls end and queued operations run, so a callback or
    // queued operation can start a new change directly.
    transitioning_ = false;
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
    // Draining stops when an operation starts another slide; that slide's finish picks up the rest
    // of the queue.
    while (!transitioning_ && !pending_.empty()) {
        auto op = std::move(pending_.front());
        pending_.pop_front();
        op();
    }
}

} // namespace qm
