#include "tests/compose/pages/PageFixture.h"

namespace qm::test {

std::shared_ptr<DiscoverValue> makeDiscover(const std::string& catalogueJson, const std::filesystem::path& images)
{
    auto catalogue = Catalogue::parse(catalogueJson);
    EXPECT_TRUE(catalogue.ok()) << "the test's catalogue must parse";
    return std::make_shared<DiscoverValue>(catalogue ? catalogue.value() : Catalogue(), DiscoverValue::HistoryMap{},
                                           DiscoverValue::HistoryInfo::Hook{}, images);
}

} // namespace qm::test
