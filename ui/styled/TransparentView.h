#pragma once
// A plain view under its own name, so backdrops can be told apart in the view tree.

#include "platform/views/View.h"

namespace qm {

class TransparentView : public View {
public:
    using View::View;
    TransparentView() = default;
};

} // namespace qm
