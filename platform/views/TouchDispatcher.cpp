/*
 * Tracks the active fingers of one window by id and turns raw began, moved, ended and cancelled
 * point lists into phase-tagged deliveries. update records positions; for a new finger it hit
 * tests the window once and snapshots the enabled recognisers of the hit view and of each
 * ancestor. deliver feeds the changed touches to those recognisers, grouped per recogniser, and
 * then to the hit views, grouped per view. ended and cancelled run finish last, which drops the
 * touches and resets recognisers left with no finger down; recognizerTookOver fails competing
 * recognisers and cancels the view's share of the touches.
 */
#include "platform/views/TouchDispatcher.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/Window.h"

#include <algorithm>

namespace qm {

// A null view answers the stored window point as it is; otherwise the point is mapped down the
// view's transform chain from the root.
Point Touch::location(const View* view) const { return view ? view->convertFrom(location_, nullptr) : location_; }
Point Touch::previousLocation(const View* view) const { return view ? view->convertFrom(previous_, nullptr) : previous_; }

// A touch whose hit view has been destroyed reports a null view, so touchesFor(nullptr) collects
// exactly those touches.
TouchSet Event::touchesFor(const View* view) const
{
    TouchSet out;
    for (auto& t : allTouches)
        if (t->view() == view)
            out.push_back(t);
    return out;
}

// Answers only the touches this call changed: a Began for an id already down is skipped, and any
// other phase skips ids that are not down.
TouchSet TouchDispatcher::update(const Points& points, TouchPhase phase)
{
    TouchSet changed;
    const double now = RunLoop::main().now();
    for (auto& [id, p] : points) {
        std::shared_ptr<Touch> t;
        if (phase == TouchPhase::Began) {
            if (touches_.count(id))
                continue; // already down
            t = std::make_shared<Touch>();
            t->id = id;
            t->window_ = &window_;
            // Starting previous_ at the touch-down point makes the first move's delta measured
            // from where the finger landed.
            t->location_ = t->previous_ = p;
            Event probe{now, {}};
            auto hit = window_.hitTest(p, &probe);
            t->view_ = hit;
            // Recognisers are collected from the hit view outward to the root, and deliver feeds
            // them in that order.
            for (View* v = hit.get(); v; v = v->superview())
                for (auto& g : v->gestureRecognizers())
                    if (g->isEnabled())
                        t->recognizers_.push_back(g);
            touches_[id] = t;
        } else {
            auto it = touches_.find(id);
            if (it == touches_.end())
                continue;
            t = it->second;
            // previous_ takes the old location before it is overwritten, so previousLocation
            // answers the point before this update.
            t->previous_ = t->location_;
            t->location_ = p;
        }
        t->phase = phase;
        t->timestamp = now;
        changed.push_back(t);
    }
    return changed;
}

void TouchDispatcher::deliver(const TouchSet& changed, TouchPhase phase)
{
    // An empty set sends nothing, as when moved filtered out every point.
    if (changed.empty())
        return;
    Event event{RunLoop::main().now(), {}};
    // allTouches holds every finger still down; during Ended and Cancelled that includes the
    // ending touches, because finish runs only after delivery.
    for (auto& [id, t] : touches_)
        event.allTouches.push_back(t);

    // Recognisers first, each with the touches that belong to it.
    std::vector<std::pair<std::shared_ptr<GestureRecognizer>, TouchSet>> targets;
    // A recogniser attached to two changed fingers gets one call carrying both.
    for (auto& t : changed) {
        for (auto& weak : t->recognizers_) {
            auto g = weak.lock();
            if (!g)
                continue;
            auto it = std::find_if(targets.begin(), targets.end(), [&](auto& e) { return e.first == g; });
            if (it == targets.end())
                targets.push_back({g, {t}});
            else
                it->second.push_back(t);
        }
    }
    using S = GestureRecognizer::State;
    for (auto& [g, share] : targets) {
        bool done = g->state() == S::Failed || g->state() == S::Cancelled || g->state() == S::Ended;
        // Finished recognisers, and those no longer on a view, get no callbacks; on Ended or
        // Cancelled they still drop these touches from their list.
        if (done || !g->view()) {
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
                for (auto& t : share)
                    std::erase(g->touches_, t);
            continue;
        }
        switch (phase) {
        case TouchPhase::Began: g->touchesBegan(share, event); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: g->touchesMoved(share, event); break;
        case TouchPhase::Ended: g->touchesEnded(share, event); break;
        case TouchPhase::Cancelled: g->touchesCancelled(share, event); break;
        }
    }

    // Then the views, except for touches a recogniser has taken.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> views;
    for (auto& t : changed) {
        // Touches a recogniser has taken over never reach the view again, including those taken
        // during the recogniser calls just above.
        if (t->viewCancelled_)
            continue;
        auto v = t->view_.lock();
        if (!v)
            continue;
        auto it = std::find_if(views.begin(), views.end(), [&](auto& e) { return e.first == v; });
        if (it == views.end())
            views.push_back({v, {t}});
        else
            it->second.push_back(t);
    }
    for (auto& [v, share] : views) {
        switch (phase) {
        case TouchPhase::Began: v->touchesBegan(share, event); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: v->touchesMoved(share, event); break;
        case TouchPhase::Ended: v->touchesEnded(share, event); break;
        case TouchPhase::Cancelled: v->touchesCancelled(share, event); break;
        }
    }
}

// Erasing from the map first lets the check below see only fingers still down; e.g. a two-finger
// recogniser is reset only when its second finger lifts.
void TouchDispatcher::finish(const TouchSet& changed)
{
    std::vector<std::shared_ptr<GestureRecognizer>> touched;
    for (auto& t : changed) {
        touches_.erase(t->id);
        for (auto& weak : t->recognizers_)
            if (auto g = weak.lock())
                if (std::find(touched.begin(), touched.end(), g) == touched.end())
                    touched.push_back(g);
    }
    // A recogniser whose fingers are all up starts over for the next gesture.
    for (auto& g : touched) {
        bool stillDown = false;
        for (auto& [id, t] : touches_)
            for (auto& w : t->recognizers_)
                stillDown = stillDown || w.lock() == g;
        if (!stillDown)
            g->reset();
    }
}

void TouchDispatcher::began(const Points& points) { deliver(update(points, TouchPhase::Began), TouchPhase::Began); }

// Only points that differ from the stored location, and only for ids already down, are delivered,
// so an unchanged report sends nothing.
void TouchDispatcher::moved(const Points& points)
{
    // Only touches that really moved count as moved.
    Points moving;
    for (auto& [id, p] : points) {
        auto it = touches_.find(id);
        if (it != touches_.end() && !(it->second->location_ == p))
            moving.push_back({id, p});
    }
    deliver(update(moving, TouchPhase::Moved), TouchPhase::Moved);
}

void TouchDispatcher::ended(const Points& points)
{
    // Delivery precedes finish so the ending touches are still tracked while handlers run.
    auto changed = update(points, TouchPhase::Ended);
    deliver(changed, TouchPhase::Ended);
    finish(changed);
}

void TouchDispatcher::cancelled(const std::vector<uint64_t>& ids)
{
    // Cancelled touches keep their last known location; update then also sets previous_ to that
    // same point.
    Points points;
    for (auto id : ids)
        if (auto it = touches_.find(id); it != touches_.end())
            points.push_back({id, it->second->location_});
    auto changed = update(points, TouchPhase::Cancelled);
    deliver(changed, TouchPhase::Cancelled);
    finish(changed);
}

void TouchDispatcher::cancelAll()
{
    // The ids are copied first because cancelled erases entries from touches_.
    std::vector<uint64_t> ids;
    for (auto& [id, t] : touches_)
        ids.push_back(id);
    cancelled(ids);
}

void TouchDispatcher::recognizerTookOver(GestureRecognizer& recognizer)
{
    using S = GestureRecognizer::State;
    // Works on a copy of the recogniser's touch list, so changes to that list during the view
    // callbacks below leave these loops intact.
    TouchSet mine = recognizer.touches_;
    for (auto& t : mine) {
        for (auto& weak : t->recognizers_) {
            auto g = weak.lock();
            // Only rivals still Possible are failed, and their state is set directly without
            // callbacks.
            if (g && g.get() != &recognizer && g->state() == S::Possible && !recognizer.recognizesSimultaneously(*g))
                g->state_ = S::Failed;
        }
    }
    // Without cancelsTouchesInView the views keep receiving these touches alongside the
    // recogniser.
    if (!recognizer.cancelsTouchesInView)
        return;
    Event event{RunLoop::main().now(), {}};
    for (auto& [id, t] : touches_)
        event.allTouches.push_back(t);
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> views;
    for (auto& t : mine) {
        // The flag makes each view see touchesCancelled at most once per touch, even if a second
        // recogniser takes over later.
        if (t->viewCancelled_)
            continue;
        // Set even when the hit view is gone, so deliver skips the touch from now on.
        t->viewCancelled_ = true;
        auto v = t->view_.lock();
        if (!v)
            continue;
        auto it = std::find_if(views.begin(), views.end(), [&](auto& e) { return e.first == v; });
        if (it == views.end())
            views.push_back({v, {t}});
        else
            it->second.push_back(t);
    }
    for (auto& [v, share] : views)
        v->touchesCancelled(share, event);
}

} // namespace qm
