/*
 * Keeps a control's actions and its enabled, highlighted and selected flags, and follows one touch
 * at a time. The first touch of a began set is tracked, each move reports whether it is still
 * inside the bounds, and lifting or cancelling it ends tracking and sends the matching event. Each
 * state setter ignores a value it already has and calls stateDidChange only on a real change.
 */
#include "platform/views/Control.h"

#include <algorithm>

namespace qm {

uint64_t Control::addAction(ControlEvent events, Action action)
{
    // Ids start at 1 and grow by one per call, so removing an id that was already removed, or
    // never returned, erases nothing.
    uint64_t id = nextId_++;
    actions_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeAction(uint64_t id)
{
    std::erase_if(actions_, [id](const Entry& e) { return e.id == id; });
}

void Control::sendActions(ControlEvent event)
{
    // Copy: an action may add or remove actions, or drop the last owner of this control.
    auto keep = weak_from_this().lock();
    auto entries = actions_;
    for (auto& e : entries)
        if (hasEvent(e.events, event) && e.action)
            e.action(*this, event);
}

void Control::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    // A disabled control cannot stay highlighted; both changes are reported by the single
    // stateDidChange call below.
    if (!on)
        highlighted_ = false;
    stateDidChange();
}

void Control::setHighlighted(bool on)
{
    if (on == highlighted_)
        return;
    highlighted_ = on;
    stateDidChange();
}

void Control::setSelected(bool on)
{
    if (on == selected_)
        return;
    selected_ = on;
    stateDidChange();
}

std::shared_ptr<View> Control::hitTest(Point point, const Event* event)
{
    // Returns no view, so neither the control nor its subviews take the touch through this hit
    // test.
    if (!enabled_)
        return nullptr;
    return View::hitTest(point, event);
}

bool Control::inside(const Touch& touch) const { return bounds().contains(touch.location(this)); }

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    (void)event;
    // A finger that lands while another is tracked is ignored, and only the first touch of the set
    // is followed.
    if (tracking_ || touches.empty() || !enabled_)
        return;
    trackedTouch_ = touches.front()->id;
    tracking_ = true;
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    (void)event;
    for (auto& t : touches) {
        if (!tracking_ || t->id != trackedTouch_)
            continue;
        // Highlight follows the finger: leaving the bounds unhighlights, coming back highlights
        // again, and each move sends one drag event.
        bool in = inside(*t);
        setHighlighted(in);
        sendActions(in ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
    }
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    (void)event;
    for (auto& t : touches) {
        if (!tracking_ || t->id != trackedTouch_)
            continue;
        // Tracking ends before the actions run, so an action sees isTracking false.
        tracking_ = false;
        bool in = inside(*t);
        setHighlighted(false);
        sendActions(in ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
    }
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    (void)event;
    for (auto& t : touches) {
        if (!tracking_ || t->id != trackedTouch_)
            continue;
        tracking_ = false;
        setHighlighted(false);
        sendActions(ControlEvent::TouchCancel);
    }
}

} // namespace qm
