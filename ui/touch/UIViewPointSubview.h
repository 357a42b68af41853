#pragma once
// A view transparent to touches except inside a visible (alpha above 0.01) direct
// subview: overlays whose empty parts let touches through.

#include "platform/views/View.h"

namespace qm {

class UIViewPointSubview : public View {
public:
    using View::View;
    bool pointInside(Point point, const Event* event) override;
};

} // namespace qm
