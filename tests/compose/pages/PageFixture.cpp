/*
 * Builds composition state from catalogue JSON, with empty history and no hook; a parse failure is
 * reported and an empty catalogue used instead.
 */
#include "tests/compose/pages/PageFixture.h"

namespace qm::test {

std::shared_ptr<DiscoverValue> makeDiscover(const std::string& catalogueJson, Artwork& artwork)
{
    auto catalogue = Catalogue::parse(catalogueJson);
    EXPECT_TRUE(catalogue.ok()) << "the test's catalogue must parse";
    return std::make_shared<DiscoverValue>(catalogue ? catalogue.value() : Catalogue(), DiscoverValue::HistoryMap{},
                                           DiscoverValue::HistoryInfo::Hook{}, artwork);
}

} // namespace qm::test
