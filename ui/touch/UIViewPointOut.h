#pragma once
// A view that says every point is inside it, so its subviews can take touches outside
// its frame.

#include "platform/views/View.h"

namespace qm {

class UIViewPointOut : public View {
public:
    using View::View;
    bool pointInside(Point, const Event*) override { return true; }
};

} // namespace qm
