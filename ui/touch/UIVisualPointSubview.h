#pragma once
// A blur view transparent to touches except inside a visible (alpha above 0.01)
// subview of its content view.

#include "platform/views/BlurView.h"

namespace qm {

class UIVisualPointSubview : public BlurView {
public:
    using BlurView::BlurView;
    bool pointInside(Point point, const Event* event) override;
};

} // namespace qm
