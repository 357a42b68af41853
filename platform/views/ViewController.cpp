/*
 * Links a controller to its root view: setView is the only place the view's back-reference is set
 * or cleared, and view() creates the view lazily, once, running loadView and then viewDidLoad.
 */
#include "platform/views/ViewController.h"

namespace qm {

ViewController::~ViewController()
{
    if (view_ && view_->controller_ == this)
        view_->controller_ = nullptr;
}

const std::shared_ptr<View>& ViewController::view()
{
    if (!view_) {
        loadView();
        // A loadView override that sets no view still gets a plain one, so viewDidLoad runs with a
        // view in place.
        if (!view_)
            setView(std::make_shared<View>());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // The old view's back-reference is cleared only if it still points here, so a view already
    // taken by another controller keeps its new owner.
    if (view_ && view_->controller_ == this)
        view_->controller_ = nullptr;
    view_ = std::move(view);
    if (view_)
        view_->controller_ = this;
}

void ViewController::loadView() { setView(std::make_shared<View>()); }

Responder* ViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }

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
