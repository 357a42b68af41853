/*
 * The questions page over model.guides, with the guides identifier and title.
 */
#include "compose/pages/DiscoverGuides.h"

#include "library/store/Model.h"

namespace qm {

DiscoverGuides::DiscoverGuides(const Model& shared) : DiscoverFAQs(shared, "guides", "Guides") {}

const std::vector<QuestionAnswer>& DiscoverGuides::list() const { return model.guides; }

} // namespace qm
