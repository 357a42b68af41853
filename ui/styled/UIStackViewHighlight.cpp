/*
 * Makes each arranged item a tap target on the first drawing and marks one item as chosen. A tap
 * goes through switchType, which first posts the item's position under notificationName. It then
 * paints every item as chosen or not inside one animation and records index_. paint sets the
 * item's background and scale. It tints either the arranged views of an inner stack or the item's
 * first subview, and fades any label's text colour.
 */
#include "ui/styled/UIStackViewHighlight.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/views/Gestures.h"
#include "platform/views/Label.h"

namespace qm {

namespace {

constexpr double kSwitchDuration = 0.5;
constexpr double kTextFadeDuration = 0.25;

void recolour(View& view, Color icon)
{
    view.setTintColor(icon);
    // Labels also fade their text colour to the icon colour; other views only take the tint.
    if (auto* label = dynamic_cast<Label*>(&view))
        View::transition(*label, kTextFadeDuration, {}, [label, icon] { label->setTextColor(icon); });
}

} // namespace

UIStackViewHighlight::UIStackViewHighlight() = default;
UIStackViewHighlight::UIStackViewHighlight(const Rect& frame) : StackView(frame) {}

void UIStackViewHighlight::draw(const Rect& rect)
{
    StackView::draw(rect);
    if (didLoad_)
        return;
    didLoad_ = true;
    // The recognisers hold the stack weakly, so a tap after the stack is gone does nothing.
    std::weak_ptr<View> weakSelf = weak_from_this();
    for (const auto& item : arrangedSubviews()) {
        // `auto` makes a copy, so removing recognisers does not change the list being walked.
        // Every earlier recogniser is dropped, and the tap added below becomes the only one.
        auto old = item->gestureRecognizers();
        for (const auto& g : old)
            item->removeGestureRecognizer(g.get());
        item->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakSelf](GestureRecognizer& g) {
            if (auto self = weakSelf.lock())
                static_cast<UIStackViewHighlight&>(*self).switchType(g);
        }));
    }
    // The first item starts chosen, announced as if it had been tapped.
    if (arrangedSubviews().empty())
        return;
    const auto& first = arrangedSubviews().front()->gestureRecognizers();
    // After the loop, the first item's only recogniser is the tap, so this check passes unless
    // that item has none.
    if (!first.empty() && dynamic_cast<TapGestureRecognizer*>(first.front().get()))
        switchType(*first.front());
}

void UIStackViewHighlight::switchType(GestureRecognizer& recognizer)
{
    View* chosen = recognizer.view();
    if (!chosen)
        return;
    // A copy: observers may rearrange the stack.
    auto items = arrangedSubviews();
    // A recogniser whose view is not among the items posts nothing, and the loop below then paints
    // every item as unchosen and leaves index_ unchanged.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == chosen)
            NotificationCenter::defaultCenter().post(notificationName(), int(i));
    View::animate(kSwitchDuration, 0, 1.0, 0, {}, [&] {
        for (size_t i = 0; i < items.size(); ++i) {
            bool isChosen = items[i].get() == chosen;
            if (isChosen)
                index_ = int(i);
            paint(*items[i], isChosen);
        }
    });
    layoutIfNeeded();
}

void UIStackViewHighlight::paint(View& item, bool chosen)
{
    item.setBackgroundColor(chosen ? buttonClickColor : buttonUnClickColor);
    Color icon = chosen ? iconClickColor : iconUnClickColor;
    if (!item.subviews().empty()) {
        View& first = *item.subviews().front();
        if (auto* inner = dynamic_cast<StackView*>(&first)) {
            auto arranged = inner->arrangedSubviews();
            for (const auto& v : arranged)
                recolour(*v, icon);
        } else {
            recolour(first, icon);
        }
    }
    // A scaleX100 of 110 scales the chosen item by 1.1, while unchosen items go back to the
    // identity transform.
    double s = scaleX100 / 100;
    item.setTransform(chosen ? AffineTransform::scale(s, s) : AffineTransform());
}

} // namespace qm
