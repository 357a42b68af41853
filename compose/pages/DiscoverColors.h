#pragma once
// The colour page: the style page over the colour keywords.

#include "compose/pages/DiscoverStyle.h"

namespace qm {

class DiscoverColors : public DiscoverStyle {
public:
    // `model` is the shared colour list (Model.discover.colors).
    explicit DiscoverColors(std::shared_ptr<OptionList> model);
};

} // namespace qm
