#pragma once
// Turns the touches of a view (and of its subviews) into a gesture. A recogniser sees
// touches before its view; once it begins (or, for a tap, is recognised) it cancels
// those touches in the view and makes the other recognisers on them fail.

#include "platform/views/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class View;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    // Ended doubles as "recognised" for discrete gestures such as a tap.
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    State state() const { return state_; }
    View* view() const { return view_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool cancelsTouchesInView = true;
    // Asked, with the view's gestureRecognizerShouldBegin, before the gesture begins.
    std::function<bool(GestureRecognizer&)> shouldBegin;
    // Asked when this recogniser or `other` takes over touches they share: true lets both
    // run (a scroll view pans and pinches at once) instead of failing the other one.
    std::function<bool(GestureRecognizer& self, GestureRecognizer& other)> shouldRecognizeSimultaneously;
    // Either side's answer above is enough.
    bool recognizesSimultaneously(GestureRecognizer& other);

    // Centroid of the current touches in `view`'s coordinates (window for none).
    Point location(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }

    // Fed by the window's touch dispatcher.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible with no touches, after a gesture is over.
    virtual void reset();

protected:
    // Moves to `state`, asking whether it may begin when it leaves Possible, running the
    // actions and telling the dispatcher. Answers whether the state was taken.
    bool setState(State state);
    const TouchSet& touches() const { return touches_; }
    Point lastCentroid_;

private:
    friend class View;
    friend class TouchDispatcher;
    View* view_ = nullptr;
    TouchSet touches_;
    State state_ = State::Possible;
    std::vector<Action> actions_;
    std::string name_;
    bool enabled_ = true;
};

using GestureRef = std::shared_ptr<GestureRecognizer>;

} // namespace qm
