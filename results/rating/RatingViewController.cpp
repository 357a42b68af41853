/*
 * Drives the rating pop-up through its three steps. A mood tap picks the next step, and each step
 * change fades and slides the card out, then in again with new text and controls. The final
 * actions store the answered flag before the pop-up leaves. The action closures and animation
 * completions hold the controller weakly, so a dismissed pop-up is never called back.
 */
#include "results/rating/RatingViewController.h"

#include "app/StoredKeys.h"
#include "platform/foundation/Log.h"
#include "platform/window/SystemServices.h"
#include "results/rating/RatingLayout.h"
#include "results/rating/UX.h"

namespace qm {

RatingViewController::RatingViewController(UX& ux, UserDefaults& defaults, SystemServices& services)
    : ux_(ux), defaults_(defaults), services_(services)
{
    // The screen below stays in sight, blurred.
    setModalPresentationStyle(PresentationStyle::OverCurrentContext);
    // A cross-dissolve over the current context keeps the screen below visible while the pop-up
    // fades in.
    setModalTransitionStyle(TransitionStyle::CrossDissolve);
}

void RatingViewController::loadView()
{
    auto layout = std::make_shared<RatingLayout>();
    // Only a weak reference is kept; the view hierarchy owns the layout.
    layout_ = layout;
    setView(layout);
}

void RatingViewController::viewDidLoad()
{
    // layout() is non-null here because loadView has just set a RatingLayout as the view.
    RatingLayout& layout = *this->layout();
    layout.popupView->setAlpha(0);
    layout.popupShadow->setAlpha(0);
    // The card starts invisible and 30 points low; show() animates it up to its identity position.
    layout.popupView->setTransform(AffineTransform::translation(0, kHiddenOffset));

    std::weak_ptr<ViewController> weak = weak_from_this();
    // Wraps each action so that it runs only while the controller is alive, casting back from the
    // base class held in weak.
    auto on = [weak](auto action) {
        return [weak, action](Control& sender, ControlEvent) {
            if (auto self = weak.lock())
                action(static_cast<RatingViewController&>(*self), sender);
        };
    };
    layout.sadB->addAction(ControlEvent::TouchUpInside, on([](RatingViewController& s, View&) { s.sadTouched(); }));
    layout.normalB->addAction(ControlEvent::TouchUpInside, on([](RatingViewController& s, View&) { s.normalTouched(); }));
    layout.happyB->addAction(ControlEvent::TouchUpInside, on([](RatingViewController& s, View&) { s.happyTouched(); }));
    layout.dismissB->addAction(ControlEvent::TouchUpInside, on([](RatingViewController& s, View&) { s.dismissTouched(); }));
    layout.emailB->addAction(ControlEvent::TouchUpInside, on([](RatingViewController& s, View&) { s.emailTouched(); }));
    layout.rateB->addAction(ControlEvent::TouchUpInside, on([](RatingViewController& s, View& v) { s.rateTouched(v); }));
}

void RatingViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // viewWillAppear can run more than once; only the first time brings in step 0.
    if (didAppear_)
        return;
    didAppear_ = true;
    show(0);
}

void RatingViewController::show(int step)
{
    RatingLayout* layout = this->layout();
    // Steps outside 0 to 2 are ignored, because they index the three-element text arrays.
    if (!layout || step < 0 || step > 2)
        return;
    // step_ changes at once, even when the card must hide first, so step() reports the step being
    // brought in.
    step_ = step;
    std::weak_ptr<ViewController> weak = weak_from_this();
    AnimationOptions easeOut{AnimationOptions::Curve::EaseOut};
    // A visible card is hidden first; the completion calls show again, and with alpha now 0 that
    // second call takes the branch below.
    if (layout->popupView->alpha() > 0) {
        View::animate(
            kHideDuration, 0, easeOut,
            [&] {
                layout->popupView->setAlpha(0);
                layout->popupShadow->setAlpha(0);
                layout->popupView->setTransform(AffineTransform::translation(0, kHiddenOffset));
            },
            [weak, step](bool) {
                if (auto self = weak.lock())
                    static_cast<RatingViewController&>(*self).show(step);
            });
        return;
    }
    layout->question->setText(questions[size_t(step)]);
    layout->subtitle->setText(subs[size_t(step)]);
    const std::shared_ptr<StackView>* stacks[] = {&layout->buttons1, &layout->buttons2, &layout->buttons3};
    // Shows only the row for this step, for example buttons2 (the mail pill) for step 1.
    for (int i = 0; i < 3; ++i)
        (*stacks[i])->setHidden(i != step);
    layout->setNeedsLayout();
    // The layout was only marked as needing an update, so the new labels' sizes are applied during
    // this animation.
    View::animate(kShowDuration, 0, easeOut, [&] {
        layout->popupView->setAlpha(1);
        layout->popupShadow->setAlpha(1);
        layout->popupView->setTransform(AffineTransform::identity());
    });
}

// Both the sad and the neutral answers lead to the feedback step.
void RatingViewController::sadTouched() { show(1); }

void RatingViewController::normalTouched() { show(1); }

void RatingViewController::happyTouched() { show(2); }

void RatingViewController::markRated()
{
    // A failure to store the flag is only logged; the pop-up still closes, so it may be shown
    // again later.
    if (auto stored = keys::write(keys::didRate, true, defaults_); !stored)
        logWarning("could not store that the rating was answered: " + stored.error().message);
}

void RatingViewController::dismissTouched()
{
    markRated();
    dismiss(true);
}

void RatingViewController::rateTouched(View& sender)
{
    markRated();
    dismiss(true);
    // Only while the control is still on screen: a review asked from nowhere is skipped.
    if (sender.window())
        services_.urlOpener()->requestReview();
}

void RatingViewController::emailTouched()
{
    ViewController* presenter = presentingViewController();
    // Without a presenter, nothing is marked and the pop-up stays, since there is nothing to write
    // the feedback from.
    if (!presenter)
        return;
    markRated();
    std::weak_ptr<ViewController> weakPresenter = presenter->weak_from_this();
    UX* ux = &ux_;
    // The pop-up leaves without animation so that the feedback UI can be presented from the
    // presenter in the completion. The UX is captured by pointer because the lambda outlives this
    // call.
    dismiss(false, [weakPresenter, ux] {
        if (auto p = weakPresenter.lock())
            ux->writeFeedback(*p);
    });
}

} // namespace qm
