/*
 * Tests Catalogue, which turns a JSON object of string lists into named lists, and the
 * question-and-answer pairing built on it. parse and read return a result that can carry an error,
 * while fromBytes and fromFile turn any failure into an empty catalogue. One malformed member, or
 * input past MAX_FILE_SIZE, rejects the whole input rather than part of it. The resource path
 * comes from an environment variable with a built-in fallback. The last tests load the shipped
 * data file through that fallback, check the lists the screens read, and check that the shared
 * catalogue matches it.
 */
#include "compose/catalogue/Catalogue.h"
#include "compose/catalogue/FaqList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

// Writes in binary mode so the file holds the bytes unchanged.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(Catalogue, DecodesListsAndAnswersEmptyForAbsentKeys)
{
    // Non-ASCII text and keys that no screen reads are kept as they are.
    auto parsed = Catalogue::parse(R"({
        "samplings": ["k_lms", "euler_a"],
        "styles": [],
        "notes": ["read by nobody", "é ✓ 🦊"],
        "Colors": ["Teal"]
    })");
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    const Catalogue& c = *parsed;
    EXPECT_EQ(c.list("samplings"), (std::vector<std::string>{"k_lms", "euler_a"}));
    EXPECT_TRUE(c.list("styles").empty());
    // contains tells a key present with an empty list from an absent one, which list alone cannot.
    EXPECT_TRUE(c.contains("styles"));
    EXPECT_EQ(c.list("notes")[1], "é ✓ 🦊");
    // Keys are exact: "Colors" is not "colors".
    EXPECT_TRUE(c.list("colors").empty());
    EXPECT_FALSE(c.contains("colors"));
    EXPECT_TRUE(c.list("missing").empty());
}

TEST(Catalogue, AnyWrongShapeGivesTheWholeCatalogueUp)
{
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"a member is a number", R"({"samplings": ["k_lms"], "styles": 3})"},
        {"a member is a string", R"({"samplings": "k_lms"})"},
        {"a member is an object", R"({"samplings": {"a": ["b"]}})"},
        {"a member is null", R"({"samplings": null})"},
        {"an entry is a number", R"({"samplings": ["k_lms", 2]})"},
        {"an entry is a list", R"({"samplings": [["k_lms"]]})"},
        {"an entry is a bool", R"({"samplings": [true]})"},
        {"top level is a list", R"([["k_lms"]])"},
        {"top level is a string", R"("k_lms")"},
        {"empty input", ""},
        {"truncated", R"({"samplings": ["k_lms")"},
        {"trailing garbage", R"({"samplings": []} x)"},
        {"two objects", R"({} {})"},
        {"invalid UTF-8 in a string", "{\"samplings\": [\"k_\xff\"]}"},
        {"comments", "{\"samplings\": [] /* no */}"},
        {"a NUL, then garbage, after the object", std::string("{\"samplings\": []}\0garbage", 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto parsed = Catalogue::parse(c.bytes);
        // parse reports failure even where a valid member comes before the bad one.
        EXPECT_FALSE(parsed.ok());
        const Catalogue forgiving = Catalogue::fromBytes(c.bytes);
        // fromBytes swallows the same failure and gives an empty catalogue, so the valid samplings
        // of the first case are lost too.
        EXPECT_TRUE(forgiving.empty());
        EXPECT_TRUE(forgiving.list("samplings").empty());
    }
}

TEST(Catalogue, RepeatedKeyKeepsItsLastList)
{
    auto c = Catalogue::fromBytes(R"({"styles": ["A", "B"], "styles": ["C"]})");
    // With a repeated key the later list replaces the earlier one.
    EXPECT_EQ(c.list("styles"), (std::vector<std::string>{"C"}));
}

TEST(Catalogue, FileFailuresGiveAnEmptyCatalogue)
{
    test::TempDir dir;
    const auto good = dir.path() / "good.json";
    writeFile(good, R"({"colors": ["Teal", "Amber"]})");
    EXPECT_EQ(Catalogue::fromFile(good).list("colors"), (std::vector<std::string>{"Teal", "Amber"}));

    EXPECT_FALSE(Catalogue::read(dir.path() / "absent.json").ok());
    // A missing file is an error for read but just an empty catalogue for fromFile.
    EXPECT_TRUE(Catalogue::fromFile(dir.path() / "absent.json").empty());
    // A folder where the file should be cannot be read.
    EXPECT_FALSE(Catalogue::read(dir.path()).ok());

    // Past the size bound the file is not even parsed, though it is valid JSON.
    const auto big = dir.path() / "big.json";
    std::string bytes = R"({"keywords": [")";
    // The string alone is MAX_FILE_SIZE bytes, so with its JSON wrapping the file is over the
    // bound.
    bytes += std::string(Catalogue::MAX_FILE_SIZE, 'a');
    bytes += R"("]})";
    writeFile(big, bytes);
    EXPECT_FALSE(Catalogue::read(big).ok());
    // parse applies the same bound to bytes already in memory.
    EXPECT_FALSE(Catalogue::parse(bytes).ok());
}

TEST(Catalogue, ResourcePathFollowsTheEnvironment)
{
    const char* before = std::getenv("QUILLMERE_RESOURCE_DIR");
    // The previous value is saved so the variable can be put back after the test.
    const std::string saved = before ? before : "";
    ::setenv("QUILLMERE_RESOURCE_DIR", "/some/where", 1);
    EXPECT_EQ(Catalogue::resourcePath(), std::filesystem::path("/some/where/datas.json"));
    ::unsetenv("QUILLMERE_RESOURCE_DIR");
    // Unset, the path falls back to the built-in QUILLMERE_RESOURCE_DIR.
    EXPECT_EQ(Catalogue::resourcePath(), std::filesystem::path(QUILLMERE_RESOURCE_DIR) / "datas.json");
    // If the variable was unset before, it is left unset.
    if (before)
        ::setenv("QUILLMERE_RESOURCE_DIR", saved.c_str(), 1);
}

TEST(QuestionAnswers, PairInFileOrderAsFarAsBothListsGo)
{
    const struct {
        const char* label;
        std::string json;
        std::vector<QuestionAnswer> pairs;
    } cases[] = {
        {"two and two", R"({"FAQsQuestion": ["Q1", "Q2"], "FAQsAnswer": ["A1", "A2"]})", {{"Q1", "A1"}, {"Q2", "A2"}}},
        {"no questions, some answers", R"({"FAQsQuestion": [], "FAQsAnswer": ["A1"]})", {}},
        {"questions key absent", R"({"FAQsAnswer": ["A1"]})", {}},
        {"fewer answers than questions", R"({"FAQsQuestion": ["Q1", "Q2", "Q3"], "FAQsAnswer": ["A1"]})",
         {{"Q1", "A1"}}},
        {"answers key absent", R"({"FAQsQuestion": ["Q1"]})", {}},
        {"more answers than questions", R"({"FAQsQuestion": ["Q1"], "FAQsAnswer": ["A1", "A2"]})", {{"Q1", "A1"}}},
        {"empty texts are still pairs", R"({"FAQsQuestion": ["", "Q2"], "FAQsAnswer": ["A1", ""]})",
         {{"", "A1"}, {"Q2", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Pairs run by index up to the end of the shorter list; an absent key counts as an empty
        // list.
        EXPECT_EQ(makeFaqs(Catalogue::fromBytes(c.json)), c.pairs);
    }

    const auto catalogue = Catalogue::fromBytes(
        R"({"FAQsQuestion": ["F"], "FAQsAnswer": ["f"], "GuidesQuestion": ["G1", "G2"], "GuidesAnswer": ["g1", "g2"]})");
    // Guides and FAQs read their own key pairs from the same catalogue.
    EXPECT_EQ(makeGuides(catalogue), (std::vector<QuestionAnswer>{{"G1", "g1"}, {"G2", "g2"}}));
    EXPECT_EQ(makeFaqs(catalogue), (std::vector<QuestionAnswer>{{"F", "f"}}));
}

// The data file the app ships.
class ShippedCatalogue : public ::testing::Test {
protected:
    static Catalogue load()
    {
        auto parsed = Catalogue::read(std::filesystem::path(QUILLMERE_RESOURCE_DIR) / "datas.json");
        // A failed read fails the test but still returns an empty catalogue, so the checks that
        // follow still run and report one by one.
        EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
        return parsed.ok() ? *parsed : Catalogue();
    }
};

TEST_F(ShippedCatalogue, HasEveryListTheScreensRead)
{
    const Catalogue c = load();
    const struct {
        std::string_view key;
        std::size_t atLeast;
    } minimum[] = {
        {catalogue_key::samplings, 5}, {catalogue_key::styles, 12},   {catalogue_key::colors, 10},
        {catalogue_key::keywords, 20}, {catalogue_key::keywords1, 12}, {catalogue_key::keywords2, 12},
        {catalogue_key::keywords3, 12}, {catalogue_key::inspires, 40}, {catalogue_key::discoverKeywords, 12},
        {catalogue_key::discoverImages, 12}, {catalogue_key::faqsQuestion, 1}, {catalogue_key::guidesQuestion, 1},
    };
    for (const auto& [key, atLeast] : minimum) {
        SCOPED_TRACE(std::string(key));
        const auto& list = c.list(key);
        // Each list must reach its minimum and hold no empty entries, and the set's size catches
        // duplicates.
        EXPECT_GE(list.size(), atLeast);
        for (const auto& entry : list)
            EXPECT_FALSE(entry.empty());
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size()) << "duplicates";
    }

    for (const char* sampler : {"k_lms", "euler_a", "ddim", "dpm++", "k_euler"})
        EXPECT_NE(std::find(c.list("samplings").begin(), c.list("samplings").end(), sampler), c.list("samplings").end())
            << sampler;
    // The default sampler of new settings is the list's first entry.
    EXPECT_EQ(c.list("samplings").front(), "k_lms");

    // Paired lists must match in length, so pairing drops no entry.
    EXPECT_EQ(c.list(catalogue_key::discoverImages).size(), c.list(catalogue_key::discoverKeywords).size());
    EXPECT_EQ(c.list(catalogue_key::faqsAnswer).size(), c.list(catalogue_key::faqsQuestion).size());
    EXPECT_EQ(c.list(catalogue_key::guidesAnswer).size(), c.list(catalogue_key::guidesQuestion).size());
}

TEST_F(ShippedCatalogue, StyleAndColourNamesCanNamePictureFiles)
{
    const Catalogue c = load();
    for (auto key : {catalogue_key::styles, catalogue_key::colors, catalogue_key::discoverImages}) {
        for (const auto& name : c.list(key)) {
            SCOPED_TRACE(name);
            // Each name is at most 16 characters of letters, digits and inner spaces.
            EXPECT_LE(name.size(), 16u);
            EXPECT_TRUE(std::all_of(name.begin(), name.end(),
                                    [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == ' '; }));
            EXPECT_NE(name.front(), ' ');
            EXPECT_NE(name.back(), ' ');
        }
    }
}

TEST_F(ShippedCatalogue, SharedCatalogueIsTheShippedFile)
{
    const Catalogue& shared = Catalogue::shared();
    // shared returns the same object on each call.
    EXPECT_EQ(&shared, &Catalogue::shared());
    EXPECT_EQ(shared.lists(), load().lists());
    // Every shipped question gets an answer.
    EXPECT_EQ(makeFaqs(shared).size(), shared.list(catalogue_key::faqsQuestion).size());
}

} // namespace
} // namespace qm
