#pragma once
// A blur view with the enlarged touch area of UIViewBiggerPoint.

#include "platform/views/BlurView.h"

namespace qm {

class UIVisualBiggerPoint : public BlurView {
public:
    using BlurView::BlurView;
    Point inset{-10, -10};
    bool pointInside(Point point, const Event* event) override;
};

} // namespace qm
