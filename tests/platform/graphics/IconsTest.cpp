/*
 * Tests the Icons loader against SVG files written into a temporary folder: rendering at the SVG's
 * own size times the screen scale or at a requested size, caching by name and scale, refusal of
 * missing, broken or escaping names, and that every shipped icon renders.
 */
#include "platform/graphics/Icons.h"
#include "platform/foundation/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before it is read.
    std::ofstream(path) << text;
}

const char* kSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="6" viewBox="0 0 10 6">
<rect x="0" y="0" width="5" height="6" fill="#FF0000"/></svg>)";

TEST(Icons, RendersAtTheScreensScaleAndItsOwnSize)
{
    test::TempDir dir;
    writeFile(dir.path() / "Half.svg", kSquare);
    Icons icons(dir.path());
    // At scale 3 the 10 × 6 SVG becomes 30 × 18 pixels; its red rectangle covers the left 5
    // points, i.e. 15 pixels, so (3,9) is red and (27,9) clear.
    Picture p = icons.named("Half", 3.0);
    EXPECT_EQ(p.size(), (Size{10, 6}));
    EXPECT_EQ(p.pixelWidth(), 30);
    EXPECT_EQ(p.pixelHeight(), 18);
    EXPECT_EQ(p.pixel(3, 9), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(p.pixel(27, 9).a, 0);
    Picture filled = icons.named("Half", Size{20, 20}, 1.0);
    EXPECT_EQ(filled.pixelWidth(), 20);
    EXPECT_TRUE(icons.named("Half", 3.0).isSameAs(p)) << "kept once per name and scale";
}

TEST(Icons, MissingBrokenOrOutsideNamesGiveTheEmptyPicture)
{
    test::TempDir dir;
    writeFile(dir.path() / "Broken.svg", "<svg");
    // A real icon sits just outside the folder, so "../Outside" fails for escaping, not for being
    // missing; it is removed by hand because it lies outside dir.
    writeFile(dir.path().parent_path() / "Outside.svg", kSquare);
    Icons icons(dir.path());
    for (const char* name : {"Nowhere", "Broken", "../Outside", ""})
        EXPECT_TRUE(icons.named(name, 2.0).isEmpty()) << name;
    std::filesystem::remove(dir.path().parent_path() / "Outside.svg");
}

TEST(Icons, EveryShippedIconRenders)
{
    Icons& icons = Icons::shared();
    auto folder = Paths().resourceDir() / "icons";
    int seen = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg")
            continue;
        ++seen;
        Picture p = icons.named(entry.path().stem().string(), 2.0);
        EXPECT_FALSE(p.isEmpty()) << entry.path();
    }
    EXPECT_GT(seen, 0);
}

} // namespace
} // namespace qm
