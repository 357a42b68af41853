#include "tests/ui/anims/ScriptedWords.h"

#include <gtest/gtest.h>

#include <set>

namespace qm {
namespace {

TEST(AnimationRandomTest, ClosedRangesReachBothEndsAndHalfOpenRangesNeverTheUpper)
{
    struct Case {
        uint32_t word;
        double closed;    // in [5, 12]
        double halfOpenAtMost;
    };
    const Case cases[] = {
        {0, 5, 5},
        {0x80000000u, 8.5, 8.5},
        {0xFFFFFFFFu, 12, 12},
    };
    for (const auto& c : cases) {
        AnimationRandom fixed([w = c.word] { return w; });
        EXPECT_NEAR(fixed.closed(5, 12), c.closed, 1e-8) << c.word;
        double h = fixed.halfOpen(5, 12);
        EXPECT_GE(h, 5);
        EXPECT_LE(h, c.halfOpenAtMost);
        EXPECT_LT(h, 12) << "half-open range reached its upper end for word " << c.word;
    }
    // A wide range where the largest word would round up to the end.
    AnimationRandom top([] { return 0xFFFFFFFFu; });
    EXPECT_LT(top.halfOpen(0, 1e12), 1e12);
}

TEST(AnimationRandomTest, IntegersCoverTheWholeInclusiveRangeAndNothingElse)
{
    auto words = std::make_shared<test::ScriptedWords>();
    AnimationRandom random = test::scripted(words);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = random.integer(2, 9);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 9);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 8u);

    // Pinned words land on the integers the script names.
    words->next = {test::ScriptedWords::integer(2, 2), test::ScriptedWords::integer(9, 2)};
    EXPECT_EQ(random.integer(2, 9), 2);
    EXPECT_EQ(random.integer(2, 9), 9);
    words->next = {test::ScriptedWords::integer(-1, -3)};
    EXPECT_EQ(random.integer(-3, -1), -1);
    // A one-value range still takes its word, so later draws keep their places.
    size_t before = words->drawn;
    EXPECT_EQ(random.integer(4, 4), 4);
    EXPECT_EQ(words->drawn, before + 1);
}

} // namespace
} // namespace qm
