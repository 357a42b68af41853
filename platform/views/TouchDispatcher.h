#pragma once
// Routes the fingers of one window: hit tests new touches, feeds gesture recognisers
// before views, and cancels a view's touches when a recogniser takes them over.

#include "platform/views/Touch.h"

#include <map>
#include <utility>
#include <vector>

namespace qm {

class GestureRecognizer;
class Window;

class TouchDispatcher {
public:
    using Points = std::vector<std::pair<uint64_t, Point>>; // touch id, window point

    explicit TouchDispatcher(Window& window) : window_(window) {}
    void began(const Points& touches);
    void moved(const Points& touches);
    void ended(const Points& touches);
    void cancelled(const std::vector<uint64_t>& ids);
    // Cancels every active touch (the window lost the pointer or closed).
    void cancelAll();
    size_t activeTouchCount() const { return touches_.size(); }

    // A recogniser began or recognised: the others on its touches fail unless they may
    // recognise simultaneously with it, and its view stops receiving those touches.
    void recognizerTookOver(GestureRecognizer& recognizer);

private:
    TouchSet update(const Points& touches, TouchPhase phase);
    void deliver(const TouchSet& changed, TouchPhase phase);
    void finish(const TouchSet& changed);

    Window& window_;
    std::map<uint64_t, std::shared_ptr<Touch>> touches_;
};

} // namespace qm
