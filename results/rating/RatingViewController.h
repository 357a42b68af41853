#pragma once
// The rating pop-up: asks for a mood (step 0); an unhappy answer leads to the feedback mail
// (step 1), a happy one to the store review (step 2). Every final choice stores "didRate",
// so it is never asked again. Each step change hides the card for 0.05 s and brings it back
// over 0.3 s.

#include "platform/views/ViewController.h"

#include <array>
#include <memory>
#include <string>

namespace qm {

class RatingLayout;
class SystemServices;
class UserDefaults;
class UX;

class RatingViewController : public ViewController {
public:
    static constexpr double kHideDuration = 0.05;
    static constexpr double kShowDuration = 0.3;
    // Where the card waits while hidden: 30 points down.
    static constexpr double kHiddenOffset = 30;

    const std::array<std::string, 3> questions{"Please rate your experience", "Is there any problem?", "Thanks!"};
    const std::array<std::string, 3> subs{"Thank you!", "We value your feedback.", "Please rate this app."};

    RatingViewController(UX& ux, UserDefaults& defaults, SystemServices& services);

    RatingLayout* layout() const { return layout_.lock().get(); }
    // The step shown now (or being brought in).
    int step() const { return step_; }
    void show(int step);

    // --- actions ---
    void sadTouched();
    void normalTouched();
    void happyTouched();
    void dismissTouched();
    void emailTouched();
    void rateTouched(View& sender);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void markRated();

    UX& ux_;
    UserDefaults& defaults_;
    SystemServices& services_;
    std::weak_ptr<RatingLayout> layout_;
    int step_ = 0;
    bool didAppear_ = false;
};

} // namespace qm
