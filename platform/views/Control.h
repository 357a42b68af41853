#pragma once
// A view that turns touches into control events (touch down, up inside or outside, drag,
// cancel, value changed) for the actions registered on it, with highlighted, selected and
// enabled states.

#include "platform/views/View.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

enum class ControlEvent : uint32_t {
    TouchDown = 1u << 0,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) { return ControlEvent(uint32_t(a) | uint32_t(b)); }
constexpr bool hasEvent(ControlEvent set, ControlEvent e) { return (uint32_t(set) & uint32_t(e)) != 0; }

class Control : public View {
public:
    using Action = std::function<void(Control& sender, ControlEvent event)>;

    Control() = default;
    explicit Control(const Rect& frame) : View(frame) {}

    // Returns an id for removeAction. Actions run in the order they were added.
    uint64_t addAction(ControlEvent events, Action action);
    void removeAction(uint64_t id);
    // Runs the actions registered for `event` (a single event).
    void sendActions(ControlEvent event);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    bool isSelected() const { return selected_; }
    void setSelected(bool on);
    bool isTracking() const { return tracking_; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;

protected:
    // Highlight, selection or enabling changed (buttons restyle here).
    virtual void stateDidChange() {}

private:
    struct Entry {
        uint64_t id;
        ControlEvent events;
        Action action;
    };
    bool inside(const Touch& touch) const;
    std::vector<Entry> actions_;
    uint64_t nextId_ = 1;
    uint64_t trackedTouch_ = 0;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
};

} // namespace qm
