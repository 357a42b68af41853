#pragma once
// A scroll view that says every point is inside it, so zoomed content that hangs out of
// its frame still takes touches.

#include "platform/views/ScrollView.h"

namespace qm {

class UIScrollViewPointOut : public ScrollView {
public:
    using ScrollView::ScrollView;
    bool pointInside(Point, const Event*) override { return true; }
};

} // namespace qm
