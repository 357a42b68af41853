/*
 * Builds the keyboard accessory bar and moves it with the keyboard notifications. showKeyboardBar
 * adds one bar per view, wires each button's touch-down to a static click handler through a weak
 * reference to the host view, and slides the bar from its resting spot to just above the keyboard.
 * hideKeyboardBar slides it back, ends editing and removes it. Clear and Paste post notifications
 * keyed by the owning view controller's restoration identifier, and toolBarOf finds the bar by its
 * own identifier.
 */
#include "compose/editing/KeyboardBar.h"

#include "app/Notifications.h"
#include "platform/layers/GradientLayer.h"
#include "platform/views/BlurView.h"
#include "platform/views/Button.h"
#include "platform/views/Keyboard.h"
#include "platform/views/TextInputRouting.h"
#include "platform/views/ViewController.h"

#include <algorithm>

namespace qm {

namespace {

// Keeps the outer buttons on screen in windows narrower than the three buttons need.
constexpr double kEdgeMargin = 8;

std::shared_ptr<Button> barButton(const std::string& title, const std::string& identifier)
{
    auto button = std::make_shared<Button>(Rect{0, 0, KeyboardBar::kButtonWidth, KeyboardBar::kButtonHeight});
    button->setTitle(title);
    button->setTitleColor(Color::black());
    button->setTintColor(Color::black());
    button->setFont(Font::system(14, Font::Weight::Semibold));
    button->setBackgroundColor(Color::white());
    // A corner radius of half the height makes a pill shape.
    button->layer().setCornerRadius(KeyboardBar::kButtonHeight / 2);
    button->layer().setContinuousCorners(true);
    button->setRestorationIdentifier(identifier);
    return button;
}

// A blurred backdrop that fades in over the bar's upper half.
std::shared_ptr<BlurView> fadingBlur(const Rect& bounds)
{
    auto blur = std::make_shared<BlurView>(BlurStyle::Regular, bounds);
    auto fade = std::make_shared<GradientLayer>();
    fade->setFrame(Rect{0, 0, bounds.width(), bounds.height()});
    // The mask goes from clear at the top to black at the middle, so the blur shows through only
    // from the middle down.
    fade->setColors({Color::clear(), Color::black()});
    fade->setLocations({0, 0.5});
    blur->layer().setMask(fade);
    return blur;
}

void postFor(View& view, bool clear)
{
    ViewController* owner = owningViewController(&view);
    // Nothing is posted when the view has no owning view controller.
    if (!owner)
        return;
    const std::string& id = owner->restorationIdentifier();
    notes::post(clear ? notes::clear(id) : notes::paste(id));
}

} // namespace

KeyboardBar::KeyboardBar(const Rect& frame)
    : View(frame), doneB(barButton("Done", "doneB")), clearB(barButton("Clear", "clearB")),
      pasteB(barButton("Paste", "pasteB"))
{
    setRestorationIdentifier(kIdentifier);
    // The blur is added first so layoutSubviews can find it as the front subview.
    addSubview(fadingBlur(bounds()));
    addSubview(clearB);
    addSubview(doneB);
    addSubview(pasteB);
}

void KeyboardBar::layoutSubviews()
{
    const Rect b = bounds();
    // The front subview is taken as the backdrop unless it is the Done button, and its mask is
    // resized along with it.
    if (!subviews().empty() && subviews().front().get() != doneB.get()) {
        auto& backdrop = *subviews().front();
        backdrop.setFrame(b);
        if (const auto& mask = backdrop.layer().mask())
            mask->setFrame(Rect{0, 0, b.width(), b.height()});
    }
    // At width 320 the spacing is min(120, 160 - 50 - 8) = 102, which leaves the outer buttons 8
    // from each edge. At width 400 it stays 120.
    const double spacing = std::min(kButtonSpacing, b.width() / 2 - kButtonWidth / 2 - kEdgeMargin);
    // The buttons are centred 20 below the bar's middle.
    const Point done{b.midX(), b.midY() + 20};
    auto place = [&](Button& button, double dx) {
        button.setFrame({done.x + dx - kButtonWidth / 2, done.y - kButtonHeight / 2, kButtonWidth, kButtonHeight});
    };
    place(*doneB, 0);
    place(*clearB, -spacing);
    place(*pasteB, spacing);
}

void KeyboardBar::doneBClick(View& view) { endEditing(view); }

void KeyboardBar::clearBClick(View& view) { postFor(view, true); }

void KeyboardBar::pasteBClick(View& view) { postFor(view, false); }

std::shared_ptr<View> toolBarOf(const View& view)
{
    // Only direct children are searched.
    for (const auto& child : view.subviews())
        if (child->restorationIdentifier() == KeyboardBar::kIdentifier)
            return child;
    return nullptr;
}

void showKeyboardBar(const Notification& keyboardWillShow, View& view)
{
    // A repeated keyboard-will-show is ignored while a bar is present.
    if (toolBarOf(view))
        return;
    std::optional<KeyboardInfo> keyboard = Keyboard::info(keyboardWillShow);
    if (!keyboard)
        return;
    const double keyboardHeight = keyboard->endFrame.height();
    const Rect b = view.bounds();
    // With a view height of 800 and a keyboard of 300, the bar starts at y 740 and moves to 800 -
    // 300 - 100 = 400.
    auto bar = std::make_shared<KeyboardBar>(
        Rect{0, b.height() - KeyboardBar::kRestingRise, b.width(), KeyboardBar::kHeight});
    std::weak_ptr<View> weakView = view.weak_from_this();
    // Turns a static handler into a control action that locks the host view weakly, so the buttons
    // hold no strong reference to it.
    auto on = [weakView](void (*click)(View&)) {
        return [weakView, click](Control&, ControlEvent) {
            if (auto v = weakView.lock())
                click(*v);
        };
    };
    bar->doneB->addAction(ControlEvent::TouchDown, on(&KeyboardBar::doneBClick));
    bar->clearB->addAction(ControlEvent::TouchDown, on(&KeyboardBar::clearBClick));
    bar->pasteB->addAction(ControlEvent::TouchDown, on(&KeyboardBar::pasteBClick));
    bar->setAlpha(0);
    view.addSubview(bar);
    // The bar is laid out before the animation, so it moves with its buttons already placed.
    bar->layoutIfNeeded();

    AnimationOptions options;
    options.allowUserInteraction = true;
    const double y = b.height() - keyboardHeight - KeyboardBar::kHeight;
    View::animate(KeyboardBar::kAnimationDuration, 0, options, [&] {
        Rect f = bar->frame();
        f.origin.y = y;
        bar->setFrame(f);
        bar->setAlpha(1);
    });
}

void hideKeyboardBar(View& view)
{
    std::shared_ptr<View> bar = toolBarOf(view);
    if (!bar)
        return;
    AnimationOptions options;
    options.allowUserInteraction = true;
    const Rect b = view.bounds();
    std::weak_ptr<View> weakView = view.weak_from_this();
    std::weak_ptr<View> weakBar = bar;
    // The completion holds the view and the bar weakly; editing ends after the slide, and then the
    // bar is removed.
    View::animate(
        KeyboardBar::kAnimationDuration, 0, 1.0, 0, options,
        [&] {
            bar->setCenter({b.midX(), b.height() - KeyboardBar::kRestingRise});
            bar->setAlpha(0);
        },
        [weakView, weakBar](bool) {
            if (auto v = weakView.lock())
                endEditing(*v);
            if (auto doneBar = weakBar.lock())
                doneBar->removeFromSuperview();
        });
}

} // namespace qm
