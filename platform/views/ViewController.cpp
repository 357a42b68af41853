#include "platform/views/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Presentation.h"

#include <algorithm>

namespace qm {

ViewController::~ViewController()
{
    if (presented_) {
        if (presented_->isViewLoaded())
            presented_->view()->removeFromSuperview();
        presented_->presentation_.reset();
    }
    for (auto& c : children_)
        if (c->parent_ == this)
            c->parent_ = nullptr;
    if (view_ && view_->controller_ == this)
        view_->controller_ = nullptr;
}

const std::shared_ptr<View>& ViewController::view()
{
    if (!view_) {
        loadView();
        if (!view_)
            setView(std::make_shared<View>());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    if (view_ && view_->controller_ == this)
        view_->controller_ = nullptr;
    view_ = std::move(view);
    if (view_)
        view_->controller_ = this;
}

void ViewController::loadView() { setView(std::make_shared<View>()); }

Responder* ViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }

// --- containment ---

NavigationController* ViewController::navigationController() const
{
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

void ViewController::addChild(std::shared_ptr<ViewController> child)
{
    if (!child || child.get() == this || child->parent_ == this)
        return;
    if (child->parent_)
        child->parent_->removeChild(child.get());
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeChild(const ViewController* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end())
        return;
    (*it)->parent_ = nullptr;
    children_.erase(it);
}

void ViewController::replaceChildren(std::vector<std::shared_ptr<ViewController>> children)
{
    for (auto& c : children_)
        c->parent_ = nullptr;
    for (auto& c : children) {
        if (c->parent_ && c->parent_ != this)
            c->parent_->removeChild(c.get());
        c->parent_ = this;
    }
    children_ = std::move(children);
}

ViewController* ViewController::containmentRoot()
{
    ViewController* r = this;
    while (r->parent_)
        r = r->parent_;
    return r;
}

const ViewController* ViewController::containmentRoot() const
{
    return const_cast<ViewController*>(this)->containmentRoot();
}

std::vector<ViewController*> ViewController::appearanceChildren() const
{
    std::vector<ViewController*> out;
    if (!view_)
        return out;
    for (auto& c : children_)
        if (c->isViewLoaded() && c->view_->isDescendant(view_.get()))
            out.push_back(c.get());
    return out;
}

// --- appearance ---

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared)
            return;
        appearance_ = Appearance::Appearing;
        view();
        lastAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared)
            return;
        appearance_ = Appearance::Disappearing;
        lastAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (ViewController* c : appearanceChildren())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(lastAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(lastAnimated_);
    } else {
        return;
    }
    for (ViewController* c : appearanceChildren())
        c->endAppearanceTransition();
}

// --- presentation ---

ViewController* ViewController::presentingViewController() const
{
    const ViewController* root = containmentRoot();
    return root->presentation_ ? root->presentation_->presenter : nullptr;
}

ViewController* ViewController::presentedViewController() const { return containmentRoot()->presented_.get(); }

bool ViewController::isBeingPresented() const
{
    return presentation_ && presentation_->phase == PresentationRecord::Phase::Presenting;
}

bool ViewController::isBeingDismissed() const
{
    return presentation_ && presentation_->phase == PresentationRecord::Phase::Dismissing;
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion)
{
    ViewController* root = containmentRoot();
    if (!controller || controller.get() == root || controller->parent_ || controller->presentation_) {
        logWarning("present: the screen is already shown elsewhere");
        return;
    }
    if (root->presented_) {
        logWarning("present: this screen already presents another one");
        return;
    }
    View* rootView = root->isViewLoaded() ? root->view_.get() : nullptr;
    View* container = rootView ? rootView->superview() : nullptr;
    if (!container) {
        logWarning("present: the presenting screen is not on screen");
        return;
    }

    auto rec = std::make_unique<PresentationRecord>();
    rec->presenter = root;
    rec->container = container->weak_from_this();
    rec->animated = animated;
    if (completion)
        rec->completions.push_back(std::move(completion));
    root->presented_ = controller;
    controller->presentation_ = std::move(rec);

    const auto& v = controller->view();
    Rect b = container->bounds();
    View::performWithoutAnimation([&] {
        v->setTransform(AffineTransform::identity());
        v->setAlpha(1);
        v->setFrame({0, 0, b.size.width, b.size.height});
    });
    bool full = controller->presentationStyle_ == PresentationStyle::FullScreen;
    if (full)
        root->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    container->addSubview(v);

    if (!animated) {
        controller->finishPresentation();
        return;
    }
    std::weak_ptr<ViewController> weak = controller;
    auto done = [weak](bool) {
        if (auto c = weak.lock())
            c->finishPresentation();
    };
    if (controller->transitionStyle_ == TransitionStyle::CoverVertical) {
        View::performWithoutAnimation([&] { v->setTransform(AffineTransform::translation(0, b.size.height)); });
        View::animate(kPresentDuration, 0, 1.0, 0, {}, [&] { v->setTransform(AffineTransform::identity()); }, done);
    } else {
        View::performWithoutAnimation([&] { v->setAlpha(0); });
        View::animate(kPresentDuration / 2, 0, AnimationOptions{AnimationOptions::Curve::EaseOut}, [&] { v->setAlpha(1); },
                      done);
    }
}

void ViewController::finishPresentation()
{
    if (!presentation_ || presentation_->phase != PresentationRecord::Phase::Presenting)
        return;
    auto keep = shared_from_this();
    PresentationRecord& rec = *presentation_;
    rec.phase = PresentationRecord::Phase::Presented;
    ViewController* presenter = rec.presenter;
    if (presentationStyle_ == PresentationStyle::FullScreen) {
        // Whatever lies below stops being drawn or hit; it comes back on dismissal.
        if (auto container = rec.container.lock()) {
            std::vector<std::shared_ptr<View>> below;
            for (auto& s : container->subviews()) {
                if (s == view_)
                    break;
                below.push_back(s);
            }
            for (auto& s : below)
                s->removeFromSuperview();
            rec.covered = std::move(below);
        }
        presenter->endAppearanceTransition();
    }
    endAppearanceTransition();
    auto completions = std::move(rec.completions);
    rec.completions.clear();
    for (auto& c : completions)
        c();
    // Dismissals asked for while sliding in run now.
    if (presentation_ && presentation_->phase == PresentationRecord::Phase::Presented) {
        auto deferred = std::move(presentation_->deferred);
        presentation_->deferred.clear();
        for (auto& d : deferred)
            d();
    }
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    ViewController* root = containmentRoot();
    if (root->presented_) {
        root->performDismissal(animated, std::move(completion));
        return;
    }
    if (root->presentation_) {
        // The presenter does the work, through its own (possibly overridden) dismiss.
        root->presentation_->presenter->dismiss(animated, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

void ViewController::dismissFromPresenter(bool animated, std::function<void()> completion)
{
    ViewController* root = containmentRoot();
    if (root->presentation_) {
        root->presentation_->presenter->performDismissal(animated, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

void ViewController::performDismissal(bool animated, std::function<void()> completion)
{
    auto presented = presented_;
    if (!presented) {
        if (completion)
            completion();
        return;
    }
    PresentationRecord& rec = *presented->presentation_;
    switch (rec.phase) {
    case PresentationRecord::Phase::Presenting: {
        std::weak_ptr<ViewController> self = weak_from_this();
        rec.deferred.push_back([self, animated, completion = std::move(completion)]() mutable {
            if (auto s = self.lock())
                s->performDismissal(animated, std::move(completion));
        });
        return;
    }
    case PresentationRecord::Phase::Dismissing:
        if (completion)
            rec.completions.push_back(std::move(completion));
        return;
    case PresentationRecord::Phase::Presented:
        break;
    }
    rec.phase = PresentationRecord::Phase::Dismissing;
    rec.animated = animated;
    if (completion)
        rec.completions.push_back(std::move(completion));

    // Whatever the dismissed screen presents goes with it, at once.
    if (presented->presented_)
        presented->performDismissal(false, {});

    auto container = rec.container.lock();
    const auto& v = presented->view();
    bool full = presented->presentationStyle_ == PresentationStyle::FullScreen;
    presented->beginAppearanceTransition(false, animated);
    if (full) {
        if (container)
            for (auto& c : rec.covered)
                container->insertSubviewBelow(c, v.get());
        rec.covered.clear();
        beginAppearanceTransition(true, animated);
    }

    if (!animated || !container) {
        presented->finishDismissal();
        return;
    }
    std::weak_ptr<ViewController> weak = presented;
    auto done = [weak](bool) {
        if (auto c = weak.lock())
            c->finishDismissal();
    };
    if (presented->transitionStyle_ == TransitionStyle::CoverVertical) {
        double h = container->bounds().size.height;
        View::animate(kDismissDuration, 0, AnimationOptions{AnimationOptions::Curve::EaseIn},
                      [&] { v->setTransform(AffineTransform::translation(0, h)); }, done);
    } else {
        View::animate(kDismissDuration, 0, AnimationOptions{AnimationOptions::Curve::EaseIn}, [&] { v->setAlpha(0); }, done);
    }
}

void ViewController::finishDismissal()
{
    if (!presentation_ || presentation_->phase != PresentationRecord::Phase::Dismissing)
        return;
    auto keep = shared_from_this();
    ViewController* presenter = presentation_->presenter;
    view_->removeFromSuperview();
    View::performWithoutAnimation([&] {
        view_->setTransform(AffineTransform::identity());
        view_->setAlpha(1);
    });
    endAppearanceTransition();
    if (presentationStyle_ == PresentationStyle::FullScreen)
        presenter->endAppearanceTransition();
    auto completions = std::move(presentation_->completions);
    presentation_.reset();
    if (presenter->presented_.get() == this)
        presenter->presented_.reset();
    for (auto& c : completions)
        c();
}

ViewController* owningViewController(const View* view)
{
    Responder* r = view ? view->nextResponder() : nullptr;
    while (r) {
        if (auto* vc = dynamic_cast<ViewController*>(r))
            return vc;
        auto* v = dynamic_cast<View*>(r);
        if (!v)
            return nullptr;
        r = v->nextResponder();
    }
    return nullptr;
}

} // namespace qm
