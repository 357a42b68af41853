/*
 * Runs the review ask and the feedback and sharing flows from one process-wide instance built from
 * the loaded settings. Feedback tries the system mail composer first. Without an address or mail
 * support, or when the composer fails, it falls back to an in-app form whose text goes into a mail
 * or onto the clipboard, and each path ends in a thank-you alert. Callbacks hold the presenter
 * weakly and skip their work if it has gone away.
 */
#include "results/rating/UX.h"

#include "app/Screens.h"
#include "app/StoredKeys.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/views/AlertController.h"
#include "platform/window/SystemServices.h"
#include "platform/window/UrlOpener.h"
#include "ui/menus/AlertView.h"

#include <memory>

namespace qm {
namespace {

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // For "  hi \n", first is 2 and the last non-space is at 3, so the result is substr(2, 2) =
    // "hi". Text of only whitespace gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::weak_ptr<ViewController> weakOf(ViewController& controller) { return controller.weak_from_this(); }

} // namespace

UX& UX::shared()
{
    // The function-local static is built once, on first use; failed settings leave both addresses
    // empty, and the instance is never deleted.
    static UX* ux = [] {
        auto settings = Settings::load();
        if (!settings.ok())
            logWarning("settings: " + settings.error().message);
        std::optional<std::string> mail = settings.ok() ? settings->feedbackMail() : std::nullopt;
        std::optional<std::string> store = settings.ok() ? settings->storeUrl() : std::nullopt;
        return new UX(UserDefaults::standard(), SystemServices::shared(), mail, store); // lives for the run
    }();
    return *ux;
}

UX::UX(UserDefaults& defaults, SystemServices& services, std::optional<std::string> feedbackMail,
       std::optional<std::string> storeUrl)
    : defaults_(defaults), services_(services), feedbackMail_(std::move(feedbackMail)), storeUrl_(std::move(storeUrl))
{
}

void UX::askForReview(ViewController& presenter)
{
    // Once "didRate" is stored, the pop-up is never presented again.
    if (keys::read(keys::didRate, defaults_))
        return;
    if (auto popup = screens::instantiate(screens::ratingView))
        presenter.present(std::move(popup), true);
}

void UX::writeFeedback(ViewController& presenter)
{
    auto mail = services_.mailComposer();
    // No address or no mail support goes straight to the in-app form.
    if (!feedbackMail_ || !mail->canSendMail()) {
        showFeedbackForm(presenter);
        return;
    }
    auto weak = weakOf(presenter);
    // This variant opens a mail with only the address and the subject; the user writes the body in
    // the mail program.
    mail->compose(*feedbackMail_, kFeedbackSubject, [this, weak](Status shown) {
        if (shown.ok())
            return;
        // The mail program would not open: the form takes its place.
        logWarning("feedback mail: " + shown.error().message);
        if (auto p = weak.lock())
            showFeedbackForm(*p);
    });
}

void UX::showFeedbackForm(ViewController& presenter)
{
    auto form = AlertController::make("Write a Feedback");
    auto weak = weakOf(presenter);
    std::weak_ptr<AlertController> weakForm = form;
    form->addTextField([](TextField& field) { field.setPlaceholder("Your message"); });
    form->addAction("Cancel", AlertAction::Style::Cancel);
    form->addAction("Send", AlertAction::Style::Default, [this, weak, weakForm](AlertAction&) {
        auto p = weak.lock();
        auto f = weakForm.lock();
        if (p && f && !f->textFields().empty())
            sendFeedback(*p, f->textFields().front()->text());
    });
    presenter.present(std::move(form), true);
}

void UX::sendFeedback(ViewController& presenter, const std::string& text)
{
    std::string message = trimmed(text);
    // A message that is empty after trimming reopens the form.
    if (message.empty()) {
        // Nothing to send yet: the form comes back rather than a thank-you for nothing.
        showFeedbackForm(presenter);
        return;
    }
    auto mail = services_.mailComposer();
    // The message already typed is kept by copying it, not lost, when mail cannot be used.
    if (!feedbackMail_ || !mail->canSendMail()) {
        copyFeedback(presenter, message);
        return;
    }
    auto weak = weakOf(presenter);
    // The message is captured by value because the form and its text field may be gone by the time
    // the callback runs.
    mail->compose(*feedbackMail_, kFeedbackSubject, message, [this, weak, message](Status shown) {
        auto p = weak.lock();
        if (!p)
            return;
        if (shown.ok())
            thank(*p, "Your message is ready to send in your mail program.");
        else
            copyFeedback(*p, message);
    });
}

void UX::copyFeedback(ViewController& presenter, const std::string& text)
{
    services_.pasteboard()->setString(text);
    // The address is named in the thank-you only when one is configured.
    thank(presenter, feedbackMail_ ? "Your message was copied to the clipboard. Please send it to " + *feedbackMail_ + "."
                                   : std::string("Your message was copied to the clipboard."));
}

void UX::thank(ViewController& presenter, std::string message)
{
    auto alert = AlertController::make("Thank you!", std::move(message));
    alert->addAction("Done", AlertAction::Style::Default);
    presenter.present(std::move(alert), true);
}

void UX::shareApp(ViewController& presenter, View* anchor)
{
    (void)anchor;
    // Nothing is copied unless a store address is set and passes checkExternalUrl; the failure is
    // only logged, with no message to the user.
    if (!storeUrl_ || !checkExternalUrl(*storeUrl_).ok()) {
        logWarning("share: no valid store page address is set (store_url)");
        return;
    }
    services_.pasteboard()->setString(*storeUrl_);
    showToast("Copied to clipboard!", *presenter.view());
}

} // namespace qm
