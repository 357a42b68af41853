#pragma once
// A screen: owns a root view and sits in the responder chain between that view and the
// view's superview. Presentation and navigation grow on top of this.

#include "platform/views/View.h"

namespace qm {

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController() = default;
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view, loaded on first access.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    Responder* nextResponder() const override;

protected:
    // Creates the root view; the default is a plain view.
    virtual void loadView();
    virtual void viewDidLoad() {}

private:
    std::shared_ptr<View> view_;
};

// From a view, the first controller along the responder chain; none when the chain
// reaches something that is neither a view nor a controller.
ViewController* owningViewController(const View* view);

} // namespace qm
