/*
 * Exercises FuzzyMatcher. match scores one pattern against one text, from 0 for a perfect match
 * upward: it adds the fraction of letters in error and a penalty for how far the match sits from
 * the expected place, and rejects anything above the threshold. The score table gives worked
 * numbers for each option. match also reports the matched character ranges. search ranks every
 * name by score, breaking ties by index. searchAsync runs on the given executor, or a shared
 * worker when none is given. It always delivers on the main loop, and its chunked work must equal
 * a single pass.
 */
#include "compose/catalogue/FuzzyMatcher.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace qm {
namespace {

FuzzyOptions appOptions()
{
    // Default-constructed options are the app's settings; DatasTest checks the same values on a
    // Datas matcher.
    return FuzzyOptions{}; // location 0, distance 100, threshold 0.6, 32, case-insensitive, no tokenize
}

// Abbreviated function template: copies the defaults and lets the lambda change one field.
FuzzyOptions with(auto change)
{
    FuzzyOptions o = appOptions();
    change(o);
    return o;
}

// One table row; label names the row in failure output through SCOPED_TRACE.
struct ScoreCase {
    const char* label;
    FuzzyOptions options;
    std::string pattern;
    std::string text;
    std::optional<double> score; // nothing: must not match
};

TEST(FuzzyMatcher, ScoresErrorsAndDistanceFromTheExpectedPlace)
{
    // "cat" starts 55 places in, costing 55/100 = 0.55, within 0.6; at 70 it costs 0.7 and is
    // rejected. "deep teal" likewise costs 5/100 = 0.05.
    const std::string far55 = std::string(55, 'x') + "cat";
    const std::string far70 = std::string(70, 'x') + "cat";
    // Exactly 32 characters, the default maxPatternLength.
    const std::string long32 = "abcdefghijklmnopqrstuvwxyz012345";
    // Errors are counted over pattern length: "crimsen" has one wrong letter of seven (1/7),
    // "crimsn" one missing of six (1/6); "crème " is six code points but seven bytes, giving 0.06.
    const std::vector<ScoreCase> cases = {
        {"exact", appOptions(), "teal", "teal", 0.0},
        {"exact prefix", appOptions(), "teal", "teal blue", 0.0},
        {"exact, five places late", appOptions(), "teal", "deep teal", 0.05},
        {"one wrong letter", appOptions(), "crimsen", "crimson", 1.0 / 7},
        {"one missing letter", appOptions(), "crimsn", "crimson", 1.0 / 6},
        {"late but near enough", appOptions(), "cat", far55, 0.55},
        {"too far from the start", appOptions(), "cat", far70, std::nullopt},
        {"no letter in common", appOptions(), "zebra", "mint", std::nullopt},
        // z->t, drop b and r: three errors of five is still within 0.6.
        {"three errors of five", appOptions(), "zebra", "teal", 0.6},
        {"empty text", appOptions(), "teal", "", std::nullopt},
        {"threshold lets a typo through", with([](auto& o) { o.threshold = 0.2; }), "crimsen", "crimson", 1.0 / 7},
        {"negative threshold admits nothing", with([](auto& o) { o.threshold = -0.1; }), "teal", "teal", std::nullopt},
        {"threshold cuts a typo", with([](auto& o) { o.threshold = 0.1; }), "crimsen", "crimson", std::nullopt},
        {"distance 0, exact place", with([](auto& o) { o.distance = 0; }), "teal", "teal mint", 0.0},
        {"distance 0, elsewhere", with([](auto& o) { o.distance = 0; }), "teal", "deep teal", std::nullopt},
        {"expected place moved", with([](auto& o) { o.location = 5; }), "teal", "deep teal", 0.0},
        {"case ignored", appOptions(), "TEAL", "Teal", 0.0},
        {"case kept", with([](auto& o) { o.isCaseSensitive = true; }), "TEAL", "teal", std::nullopt},
        {"accents compare as letters", appOptions(), "CRÈME", "crème brûlée", 0.0},
        {"places count code points, not bytes", appOptions(), "brûlée", "crème brûlée", 0.06},
        // 40 letters: the 8 past the limit would cost 8/40 if they were kept.
        {"pattern cut to 32", appOptions(), long32 + "!!!!!!!!", long32 + " tail", 0.0},
        {"pattern cut to 4", with([](auto& o) { o.maxPatternLength = 4; }), "tealxxxx", "teal", 0.0},
    };
    // Whether a match exists must agree with the row, and any accepted score may not exceed the
    // threshold in force.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const FuzzyMatcher matcher(c.options);
        auto m = matcher.match(c.pattern, c.text);
        ASSERT_EQ(m.has_value(), c.score.has_value());
        if (m) {
            // A tolerance is needed because fractions such as 1/7 are not exact in floating point.
            EXPECT_NEAR(m->score, *c.score, 1e-9);
            EXPECT_LE(m->score, c.options.threshold);
        }
    }
}

TEST(FuzzyMatcher, TokenizeMatchesWordsInAnyOrder)
{
    const FuzzyMatcher plain(appOptions());
    const FuzzyMatcher words(with([](auto& o) { o.tokenize = true; }));

    // As one string only " red" lines up: three wrong letters of seven.
    auto m = plain.match("fox red", "the red fox");
    ASSERT_TRUE(m.has_value());
    // Three wrong letters over seven pattern characters.
    EXPECT_NEAR(m->score, 3.0 / 7, 1e-9);
    m = words.match("fox red", "the red fox");
    ASSERT_TRUE(m.has_value());
    EXPECT_NEAR(m->score, 0.0, 1e-9);
    // Ranges are half-open and in text order: [4,7) is "red" and [8,11) is "fox" in "the red fox".
    EXPECT_EQ(m->ranges, (std::vector<FuzzyRange>{{4, 7}, {8, 11}}));

    // Word scores are averaged: one exact word and one with a typo out of five letters.
    m = words.match("fox grean", "green fox");
    ASSERT_TRUE(m.has_value());
    // "fox" scores 0 and "grean" 1/5, so the mean is 0.1.
    EXPECT_NEAR(m->score, (0.0 + 1.0 / 5) / 2, 1e-9);

    // Every word must be found; otherwise only the whole pattern can match.
    EXPECT_FALSE(words.match("fox zebra", "the red fox").has_value());
    // The whole pattern still counts when it is the better way to match.
    m = words.match("red fox", "red fox");
    ASSERT_TRUE(m.has_value());
    EXPECT_NEAR(m->score, 0.0, 1e-9);
}

TEST(FuzzyMatcher, RangesMarkTheMatchedCharacters)
{
    const FuzzyMatcher matcher(appOptions());
    const struct {
        std::string pattern, text;
        std::vector<FuzzyRange> ranges;
    } cases[] = {
        {"teal", "teal", {{0, 4}}},
        {"teal", "deep teal", {{5, 9}}},
        {"crimsen", "crimson", {{0, 5}, {6, 7}}},
        {"brûlée", "crème brûlée", {{6, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " in " + c.text);
        auto m = matcher.match(c.pattern, c.text);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->ranges, c.ranges);
    }
}

TEST(FuzzyMatcher, OrdersBestScoreFirstThenByIndex)
{
    const FuzzyMatcher matcher(appOptions());
    // "zebra" (5) should be left out of the expected order.
    const std::vector<std::string> names = {"green tea", "teal", "steel", "tea", "Teal", "zebra"};
    auto matches = matcher.search("teal", names);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        order.push_back(matches[i].index);
        if (i > 0) {
            // Scores never decrease along the list, and equal scores keep ascending index order.
            EXPECT_LE(matches[i - 1].score, matches[i].score);
            if (matches[i - 1].score == matches[i].score) {
                EXPECT_LT(matches[i - 1].index, matches[i].index);
            }
        }
    }
    // Exact names tied by index; then "tea" (one letter short, 0.25), "steel" (one wrong
    // letter one place late, 0.26), "green tea" (short and six places late, 0.31).
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 4, 3, 2, 0}));
}

TEST(FuzzyMatcher, EmptyPatternMatchesEverythingInOrder)
{
    const FuzzyMatcher matcher(appOptions());
    // An empty pattern keeps every name, each at score 0, in input order.
    auto matches = matcher.search("", {"b", "a", "c"});
    ASSERT_EQ(matches.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(matches[i].index, i);
        EXPECT_EQ(matches[i].score, 0.0);
    }
}

TEST(FuzzyMatcher, OddInputDoesNotBreakTheSearch)
{
    const FuzzyMatcher matcher(appOptions());
    // Names with malformed byte sequences and an empty name; the search must still rank the plain
    // "teal" at 3 first.
    const std::vector<std::string> names = {std::string("te\xff\xfe" "al"), std::string("\xc3"), "", "teal"};
    auto matches = matcher.search("teal", names);
    ASSERT_FALSE(matches.empty());
    EXPECT_EQ(matches.front().index, 3u);
    // A pattern that is itself a cut-short byte sequence still returns matches.
    EXPECT_FALSE(matcher.search(std::string("\xe2\x82"), names).empty());
}

class FuzzyMatcherAsync : public test::VirtualClockTest {};

TEST_F(FuzzyMatcherAsync, DeliversOnTheMainQueueOnlyWhenTheLoopRuns)
{
    // Run the background job right away on this thread: the delivery must still wait
    // for the main loop.
    const FuzzyMatcher matcher(appOptions(), [](std::function<void()> job) { job(); });
    bool delivered = false;
    std::vector<FuzzyMatch> got;
    matcher.searchAsync("teal", {"steel", "teal"}, [&](std::vector<FuzzyMatch> m) {
        delivered = true;
        got = std::move(m);
    });
    // The job has already run, yet nothing arrives until the loop is drained.
    EXPECT_FALSE(delivered);
    loop().drain();
    ASSERT_TRUE(delivered);
    ASSERT_EQ(got.size(), 2u);
    // Exact "teal" (1) ranks before "steel" (0).
    EXPECT_EQ(got[0].index, 1u);
    EXPECT_EQ(got[1].index, 0u);
}

TEST_F(FuzzyMatcherAsync, SharedWorkerSearchesOffTheMainThread)
{
    // With no executor, work goes to the shared worker thread.
    const FuzzyMatcher matcher(appOptions());
    const auto mainThread = std::this_thread::get_id();
    bool delivered = false;
    std::thread::id deliveredOn;
    std::vector<FuzzyMatch> got;
    matcher.searchAsync("crimson", {"teal", "crimson", "crimsen"}, [&](std::vector<FuzzyMatch> m) {
        delivered = true;
        deliveredOn = std::this_thread::get_id();
        got = std::move(m);
    });
    ASSERT_TRUE(loop().runUntil([&] { return delivered; }, 30));
    // The callback runs on the test's main thread, not on the worker.
    EXPECT_EQ(deliveredOn, mainThread);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].index, 1u);
    // Exact "crimson" (1), then "crimsen" (2) at 1/7; "teal" is rejected.
    EXPECT_EQ(got[1].index, 2u);
}

TEST_F(FuzzyMatcherAsync, ChunkedSearchEqualsOnePass)
{
    // 257 names across three chunks, with exact ties spread over the chunk borders.
    std::vector<std::string> names;
    const char* words[] = {"teal", "steel", "tale", "mint", "team", "deal", "tea", "petal"};
    // A name is the bare word when i is a multiple of 3, so an exact "teal" appears at every
    // multiple of 24 (0, 24, 48, …), on both sides of the chunk borders.
    for (int i = 0; i < 257; ++i)
        names.push_back(std::string(words[i % 8]) + (i % 3 == 0 ? "" : " " + std::to_string(i)));

    const FuzzyMatcher matcher(appOptions());
    const auto expected = matcher.search("teal", names);
    // More matches than CHUNK_SIZE guarantees that the async search splits into chunks.
    ASSERT_GT(expected.size(), FuzzyMatcher::CHUNK_SIZE);

    std::vector<FuzzyMatch> got;
    bool delivered = false;
    matcher.searchAsync("teal", names, [&](std::vector<FuzzyMatch> m) {
        got = std::move(m);
        delivered = true;
    });
    ASSERT_TRUE(loop().runUntil([&] { return delivered; }, 30));
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].index, expected[i].index) << "at " << i;
        // Scores are compared exactly: merging chunks must give the same numbers as one pass, not
        // merely close ones.
        EXPECT_EQ(got[i].score, expected[i].score) << "at " << i;
        EXPECT_EQ(got[i].ranges, expected[i].ranges) << "at " << i;
    }
}

} // namespace
} // namespace qm
