#pragma once
// A screen: owns a root view and sits in the responder chain between that view and the
// view's superview. It gets the appearance calls (will/did appear, will/did disappear),
// can present another screen over itself and be dismissed, and can live inside a
// container (navigation) that owns it.

#include "platform/views/Presentation.h"
#include "platform/views/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class NavigationController;

enum class PresentationStyle {
    FullScreen,        // what lies below is taken out of the window once presented
    OverCurrentContext // what lies below stays visible (pages, alerts)
};

enum class TransitionStyle {
    CoverVertical, // slides up from the bottom, back down on dismissal
    CrossDissolve  // fades in and out
};

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double kPresentDuration = 0.5;
    static constexpr double kDismissDuration = 0.35;

    ViewController() = default;
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view, loaded on first access.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    Responder* nextResponder() const override;

    const std::string& restorationIdentifier() const { return restorationId_; }
    void setRestorationIdentifier(std::string id) { restorationId_ = std::move(id); }

    // --- containment ---
    // The container that owns this screen (weak), or none.
    ViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // The nearest navigation container above this screen, or none.
    NavigationController* navigationController() const;

    // --- presentation ---
    PresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(PresentationStyle style) { presentationStyle_ = style; }
    TransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(TransitionStyle style) { transitionStyle_ = style; }

    // The screen that presented this one (or this one's container); weak.
    ViewController* presentingViewController() const;
    // The screen presented over this one (or over this one's container).
    ViewController* presentedViewController() const;
    bool isBeingPresented() const;
    bool isBeingDismissed() const;

    // Shows `controller` over this screen's container root. Refused (logged, no
    // completion) while something is already presented here or when the controller is
    // already on screen. Animated: slides up on the run-loop clock; otherwise at once.
    // The completion runs once, after the presented screen's did-appear.
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    // Takes away what this screen presented; when it presents nothing, asks its
    // presenter to take it away (through the presenter's own dismiss, which a screen may
    // override). The completion runs once, after the dismissed screen's did-disappear.
    virtual void dismiss(bool animated, std::function<void()> completion = {});

    // --- appearance ---
    // Containers and presentation drive these; they call the hooks below once per
    // change of state and pass them on to the visible children.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }

protected:
    // Creates the root view; the default is a plain view.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }

    // Children that get the appearance calls along with this screen: by default those
    // whose views are inside this screen's view.
    virtual std::vector<ViewController*> appearanceChildren() const;

    void addChild(std::shared_ptr<ViewController> child);
    void removeChild(const ViewController* child);
    // Makes `children` the whole list, in order; those left out lose their parent.
    void replaceChildren(std::vector<std::shared_ptr<ViewController>> children);

    // Takes this presented screen away directly, without going through the
    // presenter's dismiss (an alert closing must not look like its presenter closing).
    void dismissFromPresenter(bool animated, std::function<void()> completion);

    // The outermost container of this screen (itself when it has no parent).
    ViewController* containmentRoot();
    const ViewController* containmentRoot() const;

private:
    void performDismissal(bool animated, std::function<void()> completion);
    void finishPresentation();
    void finishDismissal();

    std::shared_ptr<View> view_;
    std::string restorationId_;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    PresentationStyle presentationStyle_ = PresentationStyle::FullScreen;
    TransitionStyle transitionStyle_ = TransitionStyle::CoverVertical;
    Appearance appearance_ = Appearance::Disappeared;
    bool lastAnimated_ = false;
    // Set on the presenter (a containment root): what it presents.
    std::shared_ptr<ViewController> presented_;
    // Set on the presented screen: how it got there.
    std::unique_ptr<PresentationRecord> presentation_;
};

// From a view, the first controller along the responder chain; none when the chain
// reaches something that is neither a view nor a controller.
ViewController* owningViewController(const View* view);

} // namespace qm
