#pragma once
// The rating and feedback entry points: the review ask, the feedback mail and sharing the
// app's store page. One shared instance, created on first use.

#include <optional>
#include <string>

namespace qm {

class SystemServices;
class UserDefaults;
class View;
class ViewController;

class UX {
public:
    static constexpr const char* kFeedbackSubject = "Quillmere Feedback";

    // The installation's: the standard defaults, the system services and the addresses of
    // the settings (feedback_mail, store_url).
    static UX& shared();

    UX(UserDefaults& defaults, SystemServices& services, std::optional<std::string> feedbackMail,
       std::optional<std::string> storeUrl);
    UX(const UX&) = delete;
    UX& operator=(const UX&) = delete;

    // Presents the rating pop-up from `presenter` while "didRate" is false.
    void askForReview(ViewController& presenter);
    // A mail to the feedback address in the user's mail program; without one (or when it
    // cannot be shown), the in-app form, whose text goes into a mail or onto the clipboard.
    void writeFeedback(ViewController& presenter);
    // Hands the store page's address on: copied, with a toast over the presenter's view.
    // `anchor` is where a pop-over would point; the desktop has none.
    void shareApp(ViewController& presenter, View* anchor);

    const std::optional<std::string>& feedbackMail() const { return feedbackMail_; }
    const std::optional<std::string>& storeUrl() const { return storeUrl_; }

private:
    void showFeedbackForm(ViewController& presenter);
    void sendFeedback(ViewController& presenter, const std::string& text);
    void copyFeedback(ViewController& presenter, const std::string& text);
    void thank(ViewController& presenter, std::string message);

    UserDefaults& defaults_;
    SystemServices& services_;
    std::optional<std::string> feedbackMail_;
    std::optional<std::string> storeUrl_;
};

} // namespace qm
