#pragma once
// The onboarding's second screen: the user writes a first prompt (a glow runs around the
// empty box while the keyboard is down), may roll a random sample, and starts a quick
// generation that opens the onboarding's result.

#include "compose/editing/DiscoverSearchDelegate.h"
#include "compose/onboarding/Onboarding_2Layout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/ViewController.h"

#include <functional>
#include <memory>

namespace qm {

class Model;

class Onboarding_2 : public ViewController, public DiscoverSearchDelegate {
public:
    static constexpr const char* kEmptyPromptMessage = "Please enter a prompt to create";
    static constexpr double kKeyboardDuration = 0.5;
    static constexpr double kKeyboardGap = 20;

    // Opens the result of the quick generation from the given screen.
    using OpenResult = std::function<void(ViewController& presenter)>;

    // `sources.model` is the shared composition state (Model.discover); `shared` holds the
    // value the result screen opens.
    Onboarding_2(Model& shared, Sources sources, OpenResult openResult);
    ~Onboarding_2() override;

    // The composition state, taken at creation.
    const std::shared_ptr<DiscoverValue> model;

    // --- the editing contract ---
    TextView* searchTextOnEdit() const override;
    TextViewGradient* searchTextField() const override;
    View* editingView() const override;
    RandomVariant randomVariant() const override { return RandomVariant::advanced; }

    OnBoardingSearch* searchAnimHandle() const;
    // The prompt area's lift (owned by the layout); none before the view loads.
    LayoutValue* constraintBottom() const;

    // The dice: a random sample prompt.
    void randomInspire(View* sender);
    // A quick generation of the prompt, or a message when there is none.
    void generate();
    void keyboardWillShow(const Notification& notification);
    void keyboardWillHide();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void layoutAfterEdit() override { animateLayout(); }
    bool changesDisplayColours() const override { return false; }

private:
    Onboarding_2Layout* layout() const { return layout_.lock().get(); }
    void animateLift();

    Model& shared_;
    OpenResult openResult_;
    std::weak_ptr<Onboarding_2Layout> layout_;
    NotificationCenter::Token keyboardShow_;
    NotificationCenter::Token keyboardHide_;
};

} // namespace qm
