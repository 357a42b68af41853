#pragma once
// A finger on the window and the event that carries a set of them.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    uint64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    double timestamp = 0;
    int tapCount = 1;

    // The view the touch started in (the hit view) and its window.
    View* view() const { return view_.lock().get(); }
    Window* window() const { return window_; }
    // Where the touch is, in `view`'s coordinates (window coordinates for none).
    Point location(const View* view) const;
    Point previousLocation(const View* view) const;
    Point windowLocation() const { return location_; }

private:
    friend class TouchDispatcher;
    Point location_, previous_;
    std::weak_ptr<View> view_;
    Window* window_ = nullptr;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    bool viewCancelled_ = false; // a recogniser took it: the view saw touchesCancelled
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

struct Event {
    double timestamp = 0;
    TouchSet allTouches;
    TouchSet touchesFor(const View* view) const;
};

} // namespace qm
