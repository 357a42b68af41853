#pragma once
// A view transparent to touches except inside one of its direct subviews, whatever
// their alpha.

#include "platform/views/View.h"

namespace qm {

class PassThroughView : public View {
public:
    using View::View;
    bool pointInside(Point point, const Event* event) override;
};

} // namespace qm
