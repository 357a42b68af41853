/*
 * Tests HistoryQuery parsing and HistorySearch matching over a fixed table of five records. Each
 * fixture row gives an id, prompt, seed, steps, width, height and sampler. Free words match
 * prompts ignoring case and allow a typo. Filters written as key:value must match exactly. A blank
 * or half-typed filter matches everything, and a malformed one matches nothing. Results come back
 * as ids in fixture order.
 */
#include "library/store/HistorySearch.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Ids = std::vector<std::string>;

// Record 1 and 3 share seed 42, 2 and 5 spell the same sampler in different case, and 5 has a seed
// above 32 bits.
HistorySearch fixture()
{
    return HistorySearch({
        {"1", "a red fox in the snow", 42, 35, 512, 512, "k_lms"},
        {"2", "portrait of an old sailor, oil painting", 7, 20, 384, 512, "DDIM"},
        {"3", "lighthouse at night, stormy sea", 42, 20, 512, 384, "k_euler"},
        {"4", "a small fox cub sleeping", 9, 35, 256, 256, "k_lms"},
        {"5", "neon city street in the rain", 123456789012, 50, 512, 512, "ddim"},
    });
}

TEST(HistorySearch, QueryTable)
{
    struct Case {
        const char* query;
        Ids ids;
    } cases[] = {
        {"", {"1", "2", "3", "4", "5"}},
        {"   ", {"1", "2", "3", "4", "5"}},
        {"fox", {"1", "4"}},
        {"FOX", {"1", "4"}},                  // case does not matter
        {"lighthuose", {"3"}},                // a typo still finds it
        {"sailor oil", {"2"}},
        {"zebra", {}},
        {"seed:42", {"1", "3"}},
        {"seed:123456789012", {"5"}},
        {"seed:4", {}},                       // exact, not a prefix
        {"steps:20", {"2", "3"}},
        {"size:512x512", {"1", "5"}},
        {"size:512X384", {"3"}},
        {"sampler:ddim", {"2", "5"}},         // names compare without case
        {"sampler:k_lms fox", {"1", "4"}},
        {"fox steps:35 seed:9", {"4"}},
        {"fox seed:42 size:256x256", {}},
        {"seed:", {"1", "2", "3", "4", "5"}}, // still typing
        {"seed:abc", {}},
        {"size:512", {}},
        {"SEED:7", {"2"}},
        {"colour:red fox", {}},               // an unknown key is a word
    };
    // Each row runs parse then matching; SCOPED_TRACE names the failing query.
    auto search = fixture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(search.matching(HistoryQuery::parse(c.query)), c.ids);
    }
}

TEST(HistorySearch, ParseSeparatesWordsFromFilters)
{
    // Runs of spaces collapse in words, filters are removed from the words, and the sampler is
    // lowercased.
    auto q = HistoryQuery::parse("  old   seed:5 sailor size:320x448 sampler:Euler_A steps:12 ");
    EXPECT_EQ(q.words, "old sailor");
    EXPECT_EQ(q.seed, 5);
    EXPECT_EQ(q.steps, 12);
    EXPECT_EQ(q.size, (std::pair<int64_t, int64_t>{320, 448}));
    EXPECT_EQ(q.sampler, "euler_a");
    EXPECT_FALSE(q.matchesNothing);
    // A filter key with only blank space after it adds nothing, while an unparsable value does;
    // the table shows such a value ("seed:abc") matches no record.
    EXPECT_TRUE(HistoryQuery::parse("steps: ").isEmpty());
    EXPECT_FALSE(HistoryQuery::parse("steps:x").isEmpty());
}

TEST(HistorySearch, OfTheHistoryReadsEachRecordsSettings)
{
    DiscoverValue::HistoryMap history;
    auto value = std::make_shared<DiscoverValue::Value>();
    value->setPrompt("a quiet harbour");
    value->seedNumber = 31;
    value->step = 44;
    value->sampling = "k_heun";
    // Only the width selection is set; matching "size:256x512" shows index 0 gives width 256 while
    // the untouched height gives 512.
    value->imageSize.first->indexSelect = 0;
    history.emplace("100.5", DiscoverValue::HistoryItem{Picture(), value});
    // of() builds the searchable rows from each record's settings; the image is empty because
    // search ignores pixels.
    auto search = HistorySearch::of(history);
    EXPECT_EQ(search.matching(HistoryQuery::parse("harbour seed:31 steps:44 sampler:K_HEUN")), Ids{"100.5"});
    EXPECT_EQ(search.matching(HistoryQuery::parse("size:256x512")), Ids{"100.5"});
    EXPECT_EQ(search.matching(HistoryQuery::parse("size:512x512")), Ids{});
}

} // namespace
} // namespace qm
