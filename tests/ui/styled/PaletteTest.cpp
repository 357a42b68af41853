/*
 * Checks the palette resource against the compiled list of names. The JSON file must map exactly
 * the names in kPaletteNames to hex strings that parse. paletteColor must return those same values
 * from one stored instance per name. The listed text and background pairs must reach a 4.5:1
 * contrast ratio, and an unknown name must end the process with a message that names it.
 */
#include "platform/foundation/Paths.h"
#include "platform/graphics/Palette.h"
#include "tests/ui/Contrast.h"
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
    // Parsing with no callback and with exceptions off turns bad JSON into a discarded value
    // instead of an exception, and the is_object check below rejects it.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    std::set<std::string> inFile, expected;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        inFile.insert(it.key());
        // ASSERT stops at the first value that is not a string, because get<std::string> on such a
        // value would throw.
        ASSERT_TRUE(it->is_string()) << it.key();
        EXPECT_TRUE(Color::fromHex(it->get<std::string>())) << it.key();
    }
    for (auto name : kPaletteNames)
        expected.insert(std::string(name));
    // Comparing sets catches both extra keys in the file and names missing from it, whatever the
    // order.
    EXPECT_EQ(inFile, expected);
    // Every name resolves through the shared palette to the file's value, once.
    for (auto name : kPaletteNames) {
        const Color& c = paletteColor(name);
        EXPECT_EQ(c, *Color::fromHex(doc[std::string(name)].get<std::string>())) << name;
        // Two lookups giving the same address show that paletteColor returns a reference to one
        // stored colour, not a fresh copy.
        EXPECT_EQ(&c, &paletteColor(name)) << name;
    }
}

// Every text-on-background pair the components draw, read from the resource file itself:
// the body texts and secondary greys on the dark surfaces, the toast's black on white,
// the enhance menu's pills.
TEST(StyledPalette, EveryTextOnItsBackgroundReachesFourPointFiveToOne)
{
    std::ifstream in(Paths().resourceDir() / "palette.json");
    ASSERT_TRUE(in);
    auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    // A missing name records a failure but still yields black, so the loop goes on and reports
    // every bad pair instead of stopping at the first.
    auto color = [&](const std::string& name) {
        EXPECT_TRUE(doc.contains(name)) << name;
        return Color::fromHex(doc.value(name, std::string("#000000"))).value_or(Color::black());
    };
    struct Pair {
        const char* text;
        const char* background;
    };
    const Pair pairs[] = {
        {"White", "Black"},  {"White", "Block"},  {"White", "Block 2"},  {"Label", "Black"},
        {"Label", "Block"},  {"Label", "Block 2"}, {"Gray70", "Black"},  {"Gray70", "Block"},
        {"Gray70", "Block 2"}, {"Gray50", "Black"}, {"Gray50", "Block"}, {"Gray50", "Block 2"},
        {"Black", "White"},  {"Block", "Label"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.text) + " on " + p.background);
        EXPECT_GE(test::contrastRatio(color(p.text), color(p.background)), 4.5);
    }
}

TEST(StyledPaletteDeathTest, UnknownNameIsAFatalResourceErrorNamingIt)
{
    // EXPECT_DEATH runs the lookup in a child process and matches its stderr against this regular
    // expression, so the name must appear in quotes.
    EXPECT_DEATH(paletteColor("Gradient_3"), "fatal resource error: colour \"Gradient_3\"");
}

} // namespace
} // namespace qm
