/*
 * Builds, lays out and runs a modal alert. Actions and text fields are gathered first. loadView
 * then creates the dimmed root, the panel, the title and message views, the fields, and one
 * separator and one button for each action in display order. Only the actions and fields present
 * when the view loads get views. Each layout of the root calls layoutPanel, which stacks
 * everything from top to bottom and centres the panel. Button taps and Escape both go through
 * performAction, which acts once: it marks the alert as acted, drops the keyboard, dismisses, and
 * runs the handler when the dismissal completes.
 */
#include "platform/views/AlertController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/FontTable.h"
#include "platform/layers/TextLayer.h"
#include "platform/views/Gestures.h"
#include "platform/views/KeyChord.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

// Used both as the margin between panel and screen and as the panel's inner padding.
constexpr double kPadding = 16;
constexpr double kFieldHeight = 32;
constexpr double kGap = 6;
// Thickness of the divider lines, and also the text fields' border width.
constexpr double kSeparator = 0.5;
const Color kPanelColor = Color::rgb(0.17, 0.17, 0.18);
const Color kFieldColor = Color::rgb(0.11, 0.11, 0.12);
const Color kSeparatorColor = Color::white(1, 0.15);
const Color kBackdropColor = Color::rgb(0, 0, 0, 0.45);
const Color kActionColor = Color::rgb(0.04, 0.52, 1.0);
const Color kDestructiveColor = Color::rgb(1.0, 0.27, 0.23);

// One action's button: its title is its text, a tap performs it.
class AlertButton : public AlertTextView {
public:
    // Colour and weight are read from the action once, when the button is built. A cancel action
    // is semibold, and a disabled one is drawn grey. Its taps still reach performAction, which
    // ignores them.
    AlertButton(std::weak_ptr<AlertController> alert, std::shared_ptr<AlertAction> action)
        : alert_(std::move(alert)), action_(std::move(action))
    {
        bool cancel = action_->style() == AlertAction::Style::Cancel;
        Color color = action_->style() == AlertAction::Style::Destructive ? kDestructiveColor : kActionColor;
        if (!action_->isEnabled())
            color = Color::white(0.5);
        setStyle(Font::system(17, cancel ? Font::Weight::Semibold : Font::Weight::Regular), color, 1);
        setText(action_->title());
        // Acts only when the tap has ended. If the controller is already gone, the tap does
        // nothing.
        addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
            if (g.state() != GestureRecognizer::State::Ended)
                return;
            if (auto a = alert_.lock())
                a->performAction(*action_);
        }));
    }

private:
    // Weak because the controller holds its buttons in buttons_. A strong link back would form a
    // cycle.
    std::weak_ptr<AlertController> alert_;
    // performAction finds the action by its address, so the button keeps the same shared object
    // the controller holds.
    std::shared_ptr<AlertAction> action_;
};

} // namespace

// The dimmed backdrop; lays the panel out whenever its size changes. Every touch ends
// here: nothing below an alert can be pressed.
class AlertRootView : public View {
public:
    // A raw pointer. The controller's destructor clears it, and layoutSubviews checks it for null.
    explicit AlertRootView(AlertController* alert) : alert_(alert) { setBackgroundColor(kBackdropColor); }
    AlertController* alert_;

protected:
    void layoutSubviews() override
    {
        if (alert_)
            alert_->layoutPanel();
    }
};

// --- texts ---

AlertTextView::AlertTextView() : View(std::make_shared<TextLayer>())
{
    attrs_.alignment = TextAlignment::Center;
    attrs_.maxLines = 0;
    textLayer().setAttributes(attrs_);
}

// The cast is valid because the constructor installs a TextLayer as this view's layer.
TextLayer& AlertTextView::textLayer() const { return static_cast<TextLayer&>(layer()); }

const std::string& AlertTextView::text() const { return textLayer().text(); }

void AlertTextView::setText(std::string text) { textLayer().setText(std::move(text)); }

// attrs_ keeps the font and line limit, so heightFor measures with the same attributes the layer
// draws with.
void AlertTextView::setStyle(const Font& font, Color color, int maxLines)
{
    attrs_.font = font;
    attrs_.maxLines = maxLines;
    textLayer().setAttributes(attrs_);
    textLayer().setForegroundColor(color);
}

// Empty text measures 0, which lets layoutPanel drop the gap after it. The height is rounded up to
// whole points, so 37.2 becomes 38.
double AlertTextView::heightFor(double width) const
{
    if (text().empty())
        return 0;
    return std::ceil(Text::measure(text(), attrs_, width).height);
}

// --- the alert ---

AlertController::AlertController(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message))
{
    setModalPresentationStyle(PresentationStyle::OverCurrentContext);
    setModalTransitionStyle(TransitionStyle::CrossDissolve);
}

// isViewLoaded avoids building a view just to clear it.
AlertController::~AlertController()
{
    // The backdrop may outlive the alert in someone else's hands.
    if (isViewLoaded())
        if (auto* root = dynamic_cast<AlertRootView*>(view().get()))
            root->alert_ = nullptr;
}

// Null is ignored. A second Cancel action is refused, because displayOrder and Escape each pick
// out the cancel action.
void AlertController::addAction(std::shared_ptr<AlertAction> action)
{
    if (!action)
        return;
    if (action->style() == AlertAction::Style::Cancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](auto& a) { return a->style() == AlertAction::Style::Cancel; })) {
        logWarning("alert: only one cancel action is allowed");
        return;
    }
    actions_.push_back(std::move(action));
}

// Returns null when the action was refused, which is detected by the list not growing.
std::shared_ptr<AlertAction> AlertController::addAction(std::string title, AlertAction::Style style,
                                                        AlertAction::Handler handler)
{
    auto action = std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    size_t before = actions_.size();
    addAction(action);
    return actions_.size() > before ? action : nullptr;
}

// The house style is applied before configure runs, so the caller can override any of it.
void AlertController::addTextField(const std::function<void(TextField&)>& configure)
{
    auto field = std::make_shared<TextField>();
    field->setFont(FontTable::shared().system(13));
    field->setTextColor(Color::white(1));
    field->setPlaceholderColor(Color::white(1, 0.35));
    field->setTextInsets({0, 7, 0, 7});
    field->setBackgroundColor(kFieldColor);
    field->layer().setCornerRadius(7);
    field->layer().setBorderWidth(kSeparator);
    field->layer().setBorderColor(Color::white(1, 0.2));
    if (configure)
        configure(*field);
    fields_.push_back(std::move(field));
}

// An action that is not in this alert's list is ignored. acted_ is set before the dismissal
// starts, so a second tap during the animation does nothing.
void AlertController::performAction(const AlertAction& action)
{
    if (acted_ || !action.isEnabled())
        return;
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](auto& a) { return a.get() == &action; });
    if (it == actions_.end())
        return;
    acted_ = true;
    std::shared_ptr<AlertAction> chosen = *it;
    // The keyboard goes with the alert; what was typed stays in the fields.
    for (auto& f : fields_)
        f->resignFirstResponder();
    // The alert keeps itself alive until the handler has run.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    // The handler runs only in the dismissal's completion. Capturing self and chosen keeps both
    // alive until then.
    dismissFromPresenter(true, [self, chosen] {
        if (chosen->handler())
            chosen->handler()(*chosen);
    });
}

// Escape is always consumed. With several actions and no cancel action it does nothing, but it
// still returns true. Other keys return false.
bool AlertController::performKeyCommand(const KeyChord& chord)
{
    if (chord != keyChord("Escape"))
        return false;
    auto cancel = std::find_if(actions_.begin(), actions_.end(),
                               [](auto& a) { return a->style() == AlertAction::Style::Cancel; });
    if (cancel != actions_.end())
        performAction(**cancel);
    else if (actions_.size() == 1)
        performAction(*actions_.front());
    return true;
}

// Exactly two actions and no text fields put the buttons in one row.
bool AlertController::sideBySide() const { return actions_.size() == 2 && fields_.empty(); }

// Non-cancel actions keep the order they were added in. For example, [OK, Cancel] becomes [Cancel,
// OK] side by side, and [Delete, Cancel, Save] becomes [Delete, Save, Cancel].
std::vector<std::shared_ptr<AlertAction>> AlertController::displayOrder() const
{
    std::vector<std::shared_ptr<AlertAction>> order;
    for (auto& a : actions_)
        if (a->style() != AlertAction::Style::Cancel)
            order.push_back(a);
    for (auto& a : actions_)
        if (a->style() == AlertAction::Style::Cancel) {
            if (sideBySide())
                order.insert(order.begin(), a);
            else
                order.push_back(a);
        }
    return order;
}

void AlertController::loadView()
{
    auto root = std::make_shared<AlertRootView>(this);
    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(kPanelColor);
    panel_->layer().setCornerRadius(14);
    panel_->layer().setContinuousCorners(true);
    panel_->setClipsToBounds(true);
    root->addSubview(panel_);

    titleView_ = std::make_shared<AlertTextView>();
    titleView_->setStyle(Font::system(17, Font::Weight::Semibold), Color::white(1));
    titleView_->setText(title_);
    messageView_ = std::make_shared<AlertTextView>();
    messageView_->setStyle(Font::system(13), Color::white(0.85));
    messageView_->setText(message_);
    panel_->addSubview(titleView_);
    panel_->addSubview(messageView_);
    for (auto& f : fields_)
        panel_->addSubview(f);

    // shared_from_this requires the controller to be owned by a shared_ptr, as make() does.
    // Buttons get a weak reference to it.
    auto weak = std::weak_ptr<AlertController>(std::static_pointer_cast<AlertController>(shared_from_this()));
    // Separator i and button i are created together. Each separator later lies along the top edge
    // of its button.
    for (auto& a : displayOrder()) {
        auto sep = std::make_shared<View>();
        sep->setBackgroundColor(kSeparatorColor);
        separators_.push_back(sep);
        panel_->addSubview(sep);
        auto b = std::make_shared<AlertButton>(weak, a);
        buttons_.push_back(b);
        panel_->addSubview(b);
    }
    // In the side-by-side case this third separator, at index 2, becomes the vertical divider
    // between the two buttons.
    if (sideBySide()) {
        auto sep = std::make_shared<View>();
        sep->setBackgroundColor(kSeparatorColor);
        separators_.push_back(sep);
        panel_->addSubview(sep);
    }
    setView(root);
}

void AlertController::layoutPanel()
{
    if (!panel_)
        return;
    Rect b = view()->bounds();
    // For example, a 320-point screen gives min(270, 288) = 270 with inner width 238. A 200-point
    // screen gives 168 with inner width 136.
    double width = std::min(kPanelWidth, std::max(0.0, b.size.width - 2 * kPadding));
    double inner = std::max(0.0, width - 2 * kPadding);
    // The top margin is 4 points more than the side padding.
    double y = kPadding + 4;
    double th = titleView_->heightFor(inner);
    titleView_->setFrame({kPadding, y, inner, th});
    y += th;
    double mh = messageView_->heightFor(inner);
    // The 2-point gap is added only when both a title and a message are shown.
    if (mh > 0)
        y += th > 0 ? 2 : 0;
    messageView_->setFrame({kPadding, y, inner, mh});
    y += mh;
    for (auto& f : fields_) {
        // The first field sits 12 points below the text, and each later field sits 6 points below
        // the one before it.
        y += kGap + (f == fields_.front() ? 6 : 0);
        f->setFrame({kPadding, y, inner, kFieldHeight});
        y += kFieldHeight;
    }
    y += kPadding;

    // Separator 0 spans the row's top edge and separator 1 is hidden. Each button takes half the
    // width.
    if (sideBySide()) {
        separators_[0]->setFrame({0, y, width, kSeparator});
        separators_[2]->setFrame({width / 2, y, kSeparator, kButtonHeight});
        buttons_[0]->setFrame({0, y, width / 2, kButtonHeight});
        buttons_[1]->setFrame({width / 2, y, width / 2, kButtonHeight});
        separators_[1]->setHidden(true);
        y += kButtonHeight;
    } else {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            separators_[i]->setFrame({0, y, width, kSeparator});
            buttons_[i]->setFrame({0, y, width, kButtonHeight});
            y += kButtonHeight;
        }
    }
    // The final y is the panel's height. The panel is then centred in the backdrop.
    panel_->setBounds({0, 0, width, y});
    panel_->setCenter({b.size.width / 2, b.size.height / 2});
}

void AlertController::viewDidAppear(bool animated)
{
    (void)animated;
    // If an action was already chosen, the field does not take the keyboard.
    if (!fields_.empty() && !acted_)
        fields_.front()->becomeFirstResponder();
}

void AlertController::viewWillAppear(bool animated)
{
    // Requests a layout so layoutPanel runs at the current size before the alert shows.
    view()->setNeedsLayout();
    if (!animated)
        return;
    // The panel grows into place as the backdrop fades in.
    View::performWithoutAnimation([&] { panel_->setTransform(AffineTransform::scale(1.15, 1.15)); });
    // The panel starts at 1.15 scale without animation and then animates back to normal size.
    View::animate(kPresentDuration / 2, 0, 1.0, 0, {}, [&] { panel_->setTransform(AffineTransform::identity()); });
}

} // namespace qm
