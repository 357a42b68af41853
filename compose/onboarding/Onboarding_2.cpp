/*
 * Runs the second onboarding screen. It builds the layout and wires the dice, Generate and the
 * keyboard notifications back to itself through weak references. It gives the editing base the
 * layout's prompt input and gradient display. When the keyboard shows or hides, it sets the
 * layout's bottom lift and the glow's animation flag, then animates a relayout. Generate copies
 * the prompt and the default size choices into the shared open-image value, marks the composition
 * as quick and calls the open-result callback. The screen holds its layout only weakly, so each
 * accessor answers null once the layout is gone.
 */
#include "compose/onboarding/Onboarding_2.h"

#include "app/Notifications.h"
#include "library/store/Model.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Keyboard.h"
#include "ui/menus/AlertView.h"

namespace qm {

Onboarding_2::Onboarding_2(Model& shared, Sources sources, OpenResult openResult)
    : DiscoverSearchDelegate(sources), model(sources.model), shared_(shared), openResult_(std::move(openResult))
{
}

Onboarding_2::~Onboarding_2() = default;

TextView* Onboarding_2::searchTextOnEdit() const
{
    auto* l = layout();
    return l ? l->promptBox->input.get() : nullptr;
}

TextViewGradient* Onboarding_2::searchTextField() const
{
    auto* l = layout();
    return l ? l->promptBox->display.get() : nullptr;
}

View* Onboarding_2::editingView() const { return layout(); }

OnBoardingSearch* Onboarding_2::searchAnimHandle() const
{
    auto* l = layout();
    return l ? l->searchAnimHandle.get() : nullptr;
}

LayoutValue* Onboarding_2::constraintBottom() const
{
    auto* l = layout();
    return l ? &l->constraintBottom : nullptr;
}

void Onboarding_2::loadView()
{
    // setView holds the layout; layout_ stays weak so the screen itself does not keep the layout
    // alive.
    auto made = std::make_shared<Onboarding_2Layout>();
    layout_ = made;
    setView(made);
}

void Onboarding_2::viewDidLoad()
{
    auto* l = layout();
    if (!l)
        return;
    // A touch anywhere but the input closes the keyboard.
    l->viewToDetect = {l->promptBox->input};
    l->completion = endEditingOutside(view());
    l->promptBox->input->setDelegate(weakInterface<TextInputDelegate>(*this, *this));

    // The display keeps the prompt's gradient whatever it shows.
    TextViewGradient& display = *l->promptBox->display;
    display.setFirstColor(paletteColor("Gradient_1"));
    display.setSecondColor(paletteColor("Gradient_2"));
    display.setTextColor(Color::white());

    // The button and notification closures capture the screen weakly, so a tap or notification
    // after the screen is gone does nothing.
    std::weak_ptr<Onboarding_2> weak = std::static_pointer_cast<Onboarding_2>(shared_from_this());
    l->ideasB->addAction(ControlEvent::TouchUpInside, [weak](Control& sender, ControlEvent) {
        if (auto screen = weak.lock())
            screen->randomInspire(&sender);
    });
    l->generateB->addAction(ControlEvent::TouchUpInside, [weak](Control&, ControlEvent) {
        if (auto screen = weak.lock())
            screen->generate();
    });
    keyboardShow_ = notes::observeRaw(notes::keyboardWillShow, [weak](const Notification& n) {
        if (auto screen = weak.lock())
            screen->keyboardWillShow(n);
    });
    keyboardHide_ = notes::observeRaw(notes::keyboardWillHide, [weak](const Notification&) {
        if (auto screen = weak.lock())
            screen->keyboardWillHide();
    });
    // The input's text (empty, or what an earlier visit left) shows in the display.
    showInDisplay(l->promptBox->input->text());
}

void Onboarding_2::keyboardWillShow(const Notification& notification)
{
    auto* l = layout();
    if (!l)
        return;
    const auto info = Keyboard::info(notification);
    // A 300-point keyboard gives a lift of 320; when the notification carries no frame, the lift
    // is only the 20-point gap.
    l->constraintBottom = (info ? info->endFrame.size.height : 0) + kKeyboardGap;
    // The glow stops while the keyboard is up.
    l->searchAnimHandle->isAnimationEnable = false;
    l->searchAnimHandle->update();
    animateLift();
}

void Onboarding_2::keyboardWillHide()
{
    auto* l = layout();
    if (!l)
        return;
    l->constraintBottom = 0;
    // The glow restarts only if the prompt is empty after trimming.
    l->searchAnimHandle->isAnimationEnable = trimmedPrompt(l->promptBox->input->text()).empty();
    l->searchAnimHandle->update();
    animateLift();
}

void Onboarding_2::animateLift()
{
    View* root = layout();
    if (!root)
        return;
    std::weak_ptr<View> weak = root->weak_from_this();
    AnimationOptions options;
    options.allowUserInteraction = true;
    // The relayout runs over 0.5 seconds so the prompt area moves with the keyboard, and touches
    // still reach the screen meanwhile.
    View::animate(kKeyboardDuration, 0, options, [weak] {
        if (auto v = weak.lock()) {
            v->setNeedsLayout();
            v->layoutIfNeeded();
        }
    });
}

void Onboarding_2::randomInspire(View* sender) { randomPrompt(sender); }

void Onboarding_2::generate()
{
    const DiscoverValue::Value& settings = *model->value;
    // An empty prompt only shows the toast, and only when the view is loaded; the shared
    // open-image value is left unchanged.
    if (settings.prompt().empty()) {
        if (isViewLoaded())
            showToast(kEmptyPromptMessage, *view());
        return;
    }
    // The frame and images are cleared so the result screen starts from the new prompt alone.
    OpenImageValue& open = *shared_.openImageValue;
    open.frame = {};
    open.images.clear();
    open.keywords = settings.prompt();
    const auto& [widths, heights] = settings.imageSize;
    // Each list's defaultIndex picks the size, not its indexSelect; at() throws std::out_of_range
    // when that index falls outside trueDatas.
    open.imageSize = {widths->trueDatas.at(size_t(widths->defaultIndex)), heights->trueDatas.at(size_t(heights->defaultIndex))};
    open.isAnimate = false;
    open.isGen = true;
    // The quick flag is set before the callback, so the result screen already sees it.
    model->value->isQuick = true;
    if (openResult_)
        openResult_(*this);
}

} // namespace qm
