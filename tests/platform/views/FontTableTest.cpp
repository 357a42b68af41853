/*
 * Checks how a font table turns application font names into installed families, weights and sizes,
 * and how it falls back to a system font. The fallback covers unknown names, uninstalled families,
 * unusable entries and broken tables. The shared table is checked through its lookups, while parse
 * and load build tables from JSON text or a file and return nothing on failure.
 */
#include "platform/graphics/FontTable.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(FontTableTest, AppNamesMapToInstalledFamiliesAndWeights)
{
    FontTable& t = FontTable::shared();
    struct Case {
        const char* name;
        const char* family;
        Font::Weight weight;
    } cases[] = {
        {"Gelion Medium", "Inter", Font::Weight::Medium},
        {"Gelion Regular", "Inter", Font::Weight::Regular},
        {"Gelion-Medium", "Inter", Font::Weight::Medium},
        {"Gelion-SemiBold", "Inter", Font::Weight::Semibold},
        {"VCROSDMono", "JetBrains Mono", Font::Weight::Regular},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Spaced and hyphenated spellings of the same name resolve to the same font.
        EXPECT_TRUE(t.hasFont(c.name));
        Font f = t.font(c.name, 12);
        EXPECT_EQ(f.family, c.family);
        EXPECT_EQ(f.weight, c.weight);
        EXPECT_EQ(f.size, 12);
    }
    EXPECT_EQ(t.system(14, Font::Weight::Semibold), Font::named("Inter", 14, Font::Weight::Semibold));
}

TEST(FontTableTest, UnknownNamesAndMissingFamiliesFallBackToTheSystemFont)
{
    // Each entry gives a family and a numeric weight, and 600 maps to Semibold. An uninstalled
    // family, a weight of 450 or an entry that is not an object makes the name unknown.
    auto t = FontTable::parse(R"({"system": {"family": "Inter"}, "fonts": {
        "Here": {"family": "Inter", "weight": 600},
        "Gone": {"family": "No Such Family 9f2c", "weight": 500},
        "Odd": {"family": "Inter", "weight": 450},
        "Bad": 3}})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->font("Here", 10), Font::named("Inter", 10, Font::Weight::Semibold));
    for (const char* name : {"Gone", "Odd", "Bad", "Nope"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(t->hasFont(name));
        // Unknown names get the system family at the requested size and the default weight.
        EXPECT_EQ(t->font(name, 10), Font::named("Inter", 10));
    }
}

TEST(FontTableTest, BrokenTablesAreErrors)
{
    EXPECT_FALSE(FontTable::parse("{"));
    EXPECT_FALSE(FontTable::parse("[1,2]"));
    EXPECT_FALSE(FontTable::load("/nonexistent/fonts.json"));
    // A table without a usable system family keeps the generic one.
    auto t = FontTable::parse(R"({"system": {"family": "No Such Family 9f2c"}})");
    ASSERT_TRUE(t);
    // When the system family itself is not installed, the table keeps the generic sans-serif
    // family.
    EXPECT_EQ(t->font("x", 9).family, "sans-serif");
}

} // namespace
} // namespace qm
