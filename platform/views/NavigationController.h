#pragma once
// A stack of screens of which only the top one is shown: push slides the new screen in
// from the right while the old one moves left by a third; pop does the reverse. Changes
// asked for during a slide wait for it to end.

#include "platform/views/ViewController.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class NavigationController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.35;

    NavigationController() = default;
    explicit NavigationController(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    ViewController* topViewController() const;
    bool isTransitioning() const { return transitioning_; }

    // A screen that already has a container, or is presented, is refused.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The popped screen; none when only the root is left (or the pop had to wait).
    std::shared_ptr<ViewController> popViewController(bool animated);
    // The popped screens, bottom first.
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Replaces the stack; pushes when the new top was not in the old stack, else pops.
    // An empty list is refused.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

protected:
    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;

private:
    void apply(std::vector<std::shared_ptr<ViewController>> stack, bool animated, bool forward);
    void finishTransition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool onScreen);
    bool deferIfBusy(std::function<void()> op);

    bool transitioning_ = false;
    std::deque<std::function<void()>> pending_;
};

} // namespace qm
