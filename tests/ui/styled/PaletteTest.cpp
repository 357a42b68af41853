#include "platform/foundation/Paths.h"
#include "platform/graphics/Palette.h"
#include "ui/styled/PaletteNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace qm {
namespace {

TEST(StyledPalette, ResourceFileHoldsExactlyTheSixteenNamedColours)
{
    std::ifstream in(Paths().resourceDir() / "palette.json");
    ASSERT_TRUE(in);
    auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    std::set<std::string> inFile, expected;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        inFile.insert(it.key());
        ASSERT_TRUE(it->is_string()) << it.key();
        EXPECT_TRUE(Color::fromHex(it->get<std::string>())) << it.key();
    }
    for (auto name : kPaletteNames)
        expected.insert(std::string(name));
    EXPECT_EQ(inFile, expected);
    // Every name resolves through the shared palette to the file's value, once.
    for (auto name : kPaletteNames) {
        const Color& c = paletteColor(name);
        EXPECT_EQ(c, *Color::fromHex(doc[std::string(name)].get<std::string>())) << name;
        EXPECT_EQ(&c, &paletteColor(name)) << name;
    }
}

TEST(StyledPaletteDeathTest, UnknownNameIsAFatalResourceErrorNamingIt)
{
    EXPECT_DEATH(paletteColor("Gradient_3"), "fatal resource error: colour \"Gradient_3\"");
}

} // namespace
} // namespace qm
