#pragma once
// A view whose touch area reaches beyond its frame by `inset` (negative grows it), and
// that also takes touches anywhere inside its direct subviews. Small buttons use it.

#include "platform/views/View.h"

namespace qm {

// The enlarged-area rule, shared with the blur variant: `inset.x` shrinks the bounds on
// the left and right, `inset.y` at the top and bottom.
bool biggerPointInside(View& view, Point inset, Point point, const Event* event);

class UIViewBiggerPoint : public View {
public:
    using View::View;
    Point inset{-10, -10};
    bool pointInside(Point point, const Event* event) override;
};

} // namespace qm
