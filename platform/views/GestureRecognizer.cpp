/*
 * Base state machine for recognisers: touches fed by the dispatcher are kept in a list whose
 * centroid gives the location. Subclasses move the state through setState, which checks enabling,
 * the view and shouldBegin when leaving Possible for Began or Ended, tells the window's dispatcher
 * on Began and Ended, and runs the actions on any state but Possible and Failed.
 */
#include "platform/views/GestureRecognizer.h"

#include "platform/views/TouchDispatcher.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

namespace qm {

GestureRecognizer::GestureRecognizer(Action action)
{
    if (action)
        actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    // Disabling mid-gesture cancels it; a recogniser that is still Possible keeps its state.
    if (!on && (state_ == State::Began || state_ == State::Changed))
        setState(State::Cancelled);
}

bool GestureRecognizer::recognizesSimultaneously(GestureRecognizer& other)
{
    if (&other == this)
        return false;
    // Each side's callback is called with itself first, so one callback sees both orders of the
    // pair.
    return (shouldRecognizeSimultaneously && shouldRecognizeSimultaneously(*this, other)) ||
           (other.shouldRecognizeSimultaneously && other.shouldRecognizeSimultaneously(other, *this));
}

Point GestureRecognizer::location(const View* view) const
{
    // With no touches left, as in actions run after the last finger lifts, the last known centroid
    // is reported.
    if (touches_.empty())
        return view ? view->convertFrom(lastCentroid_, nullptr) : lastCentroid_;
    Point sum;
    for (auto& t : touches_)
        sum = sum + t->windowLocation();
    // Mean of the window positions: touches at (0,0) and (10,20) give (5,10).
    Point centroid = sum * (1.0 / double(touches_.size()));
    return view ? view->convertFrom(centroid, nullptr) : centroid;
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    for (auto& t : touches)
        touches_.push_back(t);
    lastCentroid_ = location(nullptr);
}

void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) { lastCentroid_ = location(nullptr); }

void GestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    // Taken before the lifted touches are removed, so an Ended action still sees where the fingers
    // lifted.
    lastCentroid_ = location(nullptr);
    for (auto& t : touches)
        std::erase(touches_, t);
}

void GestureRecognizer::touchesCancelled(const TouchSet& touches, const Event& e)
{
    // A qualified call, so a subclass override of touchesEnded does not run for cancelled touches.
    GestureRecognizer::touchesEnded(touches, e);
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    else if (state_ == State::Possible)
        setState(State::Failed);
}

void GestureRecognizer::reset()
{
    state_ = State::Possible;
    touches_.clear();
}

bool GestureRecognizer::setState(State state)
{
    // Only Began or Ended out of Possible is checked; other moves are taken as asked.
    if (state_ == State::Possible && (state == State::Began || state == State::Ended)) {
        bool allowed = enabled_ && view_ && view_->gestureRecognizerShouldBegin(*this);
        if (allowed && shouldBegin)
            allowed = shouldBegin(*this);
        if (!allowed) {
            // A refusal sets Failed without running actions or telling the dispatcher.
            state_ = State::Failed;
            return false;
        }
    }
    state_ = state;
    // Keeps the recogniser alive while the dispatcher and actions run, since either may drop it;
    // it must already be owned by a shared_ptr, or shared_from_this throws.
    auto keep = shared_from_this();
    if (state == State::Began || state == State::Ended) {
        if (view_ && view_->window())
            view_->window()->touchDispatcher().recognizerTookOver(*this);
    }
    if (state != State::Failed && state != State::Possible) {
        // Copied so an action may call addTarget while the loop runs.
        auto actions = actions_;
        for (auto& a : actions)
            a(*this);
    }
    return true;
}

} // namespace qm
