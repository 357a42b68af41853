#pragma once
// A zoomable scroll view over a drawing view: one finger on `passView` draws (its raw
// touches go to `passView` and the scroll view's own gestures do not start), two
// fingers still pan and zoom. Without `passView` it is a plain scroll view that takes
// touches at every point.

#include "platform/views/ScrollView.h"

#include <memory>

namespace qm {

class UIScrollViewMultitouch : public ScrollView {
public:
    using ScrollView::ScrollView;
    std::shared_ptr<View> passView;

    bool pointInside(Point, const Event*) override { return true; }
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    class Forwarding;
    bool forwarding_ = false;
    // Whether one of `touches` lies below the top edge of `passView`.
    bool forPassView(const TouchSet& touches) const;
};

} // namespace qm
