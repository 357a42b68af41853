#include "platform/foundation/Paths.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qm {
namespace {

namespace fs = std::filesystem;

bool isInside(const fs::path& path, const fs::path& folder)
{
    auto rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

// Whatever the process environment was when the program started, every place the app
// keeps files resolves inside one fresh temporary home, never in the user's.
TEST(TestHome, EveryFolderTheAppWritesIsInAThrowAwayHome)
{
    const char* data = std::getenv("QUILLMERE_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const fs::path home = fs::path(data).parent_path();
    EXPECT_TRUE(isInside(home, fs::temp_directory_path())) << home;
    EXPECT_NE(home.filename().string().find("quillmere-test-"), std::string::npos) << home;
    EXPECT_TRUE(fs::is_directory(home));

    Paths paths;
    ASSERT_TRUE(paths.documentsDir());
    ASSERT_TRUE(paths.picturesDir());
    for (const fs::path& p : {paths.defaultsFile(), paths.configFile(), *paths.documentsDir(), *paths.picturesDir(),
                              paths.artImagesFolder()})
        EXPECT_TRUE(isInside(p, home)) << p;
}

} // namespace
} // namespace qm
