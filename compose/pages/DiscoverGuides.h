#pragma once
// The guide page: the questions page over the guide pairs.

#include "compose/pages/DiscoverFAQs.h"

namespace qm {

class DiscoverGuides : public DiscoverFAQs {
public:
    explicit DiscoverGuides(const Model& model);
    const std::vector<QuestionAnswer>& list() const override;
};

} // namespace qm
