/*
 * Shows result screens in one of two ways: it either pushes a fresh OpenSingleResult onto the
 * presenter's navigation stack, or presents a whole navigation container whose top controller is
 * one, and answers the result screen either way. Both paths read the screen's currentOpenImage and
 * pass it to isAnimated, so the requested ResultAnimation and the shared value's isAnimate
 * together decide whether the platform transition runs. A file-scope flag, read and written only
 * through advancedFromResult and setAdvancedFromResult, records whether the advanced settings were
 * reached from a result.
 */
#include "results/flow/ResultOpener.h"

#include "app/Screens.h"
#include "platform/graphics/Palette.h"
#include "platform/views/NavigationController.h"
#include "results/flow/OpenSingleResult.h"
#include "service/OpenValues.h"

namespace qm {
namespace {

// The process-wide flag: true while the advanced settings were opened from a result.
bool fromResult = false;

// Maps the requested mode to the platform's animated flag; for unlessFlyIn, a value with isAnimate
// set (the screen flies in by itself) gets no transition.
bool isAnimated(ResultAnimation mode, const OpenImageValue& value)
{
    switch (mode) {
    case ResultAnimation::none:
        return false;
    case ResultAnimation::animated:
        return true;
    case ResultAnimation::unlessFlyIn:
        return !value.isAnimate;
    }
    return false;
}

} // namespace

std::shared_ptr<ViewController> openResult(ViewController& presenter, bool presentModally, ResultAnimation animation,
                                           bool isAgain, bool isOnboarding)
{
    // Push path: the screen is pushed only when the presenter sits in a navigation controller, but
    // it is returned either way.
    if (!presentModally) {
        auto result = screens::instantiate<OpenSingleResult>(screens::resultGen);
        if (!result)
            return std::make_shared<ViewController>();
        result->isAgain = isAgain;
        result->isOnboarding = isOnboarding;
        const OpenImageValue& value = result->currentOpenImage();
        // Generated pictures get a black backdrop; others stay clear so the screen below shows
        // through.
        result->view()->setBackgroundColor(value.isGen ? paletteColor("Black") : Color::clear());
        if (NavigationController* nav = presenter.navigationController())
            nav->pushViewController(result, isAnimated(animation, value));
        return result;
    }
    auto nav = screens::instantiate<NavigationController>(screens::resultNavi);
    // The modal path needs the container's top controller to be an OpenSingleResult; any other top
    // is treated like a failed instantiation.
    auto* result = nav ? dynamic_cast<OpenSingleResult*>(nav->topViewController()) : nullptr;
    if (!result) {
        // Without a usable container, a bare result screen is still answered, never shown, so
        // callers always get a controller.
        auto unshown = screens::instantiate<OpenSingleResult>(screens::resultGen);
        return unshown ? std::static_pointer_cast<ViewController>(unshown) : std::make_shared<ViewController>();
    }
    // Only the modal path marks the screen as history.
    result->isHistory = true;
    presenter.present(nav, isAnimated(animation, result->currentOpenImage()));
    // The container is what is presented, but the caller gets the result screen inside it.
    return result->shared_from_this();
}

std::shared_ptr<ViewController> openOnboardingResult(ViewController& presenter)
{
    auto result = screens::instantiate<OpenSingleResult>(screens::resultGen);
    if (!result)
        return std::make_shared<ViewController>();
    result->isOnboarding = true;
    if (NavigationController* nav = presenter.navigationController())
        nav->pushViewController(result, false);
    return result;
}

bool advancedFromResult() { return fromResult; }

void setAdvancedFromResult(bool value) { fromResult = value; }

} // namespace qm
