#pragma once
// A scroll view that hands its touch decisions to another view: while `passView` is
// set, that view decides whether a point is inside and which view is hit.

#include "platform/views/ScrollView.h"

#include <memory>

namespace qm {

class UIScrollViewForward : public ScrollView {
public:
    using ScrollView::ScrollView;
    // Weak: the view usually lives elsewhere in the tree.
    std::weak_ptr<View> passView;

    bool pointInside(Point point, const Event* event) override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
};

} // namespace qm
