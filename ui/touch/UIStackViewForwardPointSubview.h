#pragma once
// A stack view transparent to touches except inside a visible (alpha above 0.01)
// arranged subview: the gaps between its items let touches through.

#include "platform/views/StackView.h"

namespace qm {

class UIStackViewForwardPointSubview : public StackView {
public:
    using StackView::StackView;
    bool pointInside(Point point, const Event* event) override;
};

} // namespace qm
