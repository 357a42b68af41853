/*
 * Checks the seed and UUID draws, which take 32-bit words from a source that the caller can
 * supply. Scripted feeds fixed words, so each test can predict exactly what comes out and how many
 * words were used. The forms that take no argument use the system source and are checked only for
 * range, shape and spread.
 */
#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <vector>

namespace qm {
namespace {

// Hands out the given words in order and counts how many were taken.
struct Scripted {
    std::vector<uint32_t> words;
    size_t taken = 0;
    // The returned source captures this, so the Scripted must outlive every call to it. Once the
    // script runs out, it flags a failure and yields 0.
    RandomSource source()
    {
        return [this] {
            EXPECT_LT(taken, words.size()) << "drew more words than scripted";
            return taken < words.size() ? words[taken++] : 0u;
        };
    }
};

TEST(RandomTest, SeedRejectsTheBiasedTailAndCoversBothEnds)
{
    // 2^32 = 4294 * 1000001 + 963002: the top 963002 words would favour small seeds.
    EXPECT_EQ(rejectionLimit(1000001), 4294004294u);
    struct Case {
        std::vector<uint32_t> words;
        int64_t seed;
        size_t taken;
    };
    const std::vector<Case> cases = {
        {{0}, 0, 1},
        {{1000000}, 1000000, 1},
        {{1000001}, 0, 1},
        {{4294004293u}, 1000000, 1},            // the last accepted word
        {{4294004294u, 5}, 5, 2},               // the first rejected word is drawn again
        {{0xFFFFFFFFu, 4294004294u, 77}, 77, 3}, // rejection repeats as often as needed
    };
    for (const auto& c : cases) {
        Scripted s{c.words};
        EXPECT_EQ(drawSeed(s.source()), c.seed);
        EXPECT_EQ(s.taken, c.taken);
    }
}

TEST(RandomTest, UniformBelowHandlesPowersOfTwoWithoutRejection)
{
    EXPECT_EQ(rejectionLimit(1), uint64_t(1) << 32);
    EXPECT_EQ(rejectionLimit(256), uint64_t(1) << 32);
    Scripted s{{0xFFFFFFFFu}};
    EXPECT_EQ(uniformBelow(256, s.source()), 255u);
    // 2^32 mod 3 is 1, so only the single top word, 4294967295, is rejected.
    EXPECT_EQ(rejectionLimit(3), 4294967295u);
}

TEST(RandomTest, SystemSeedsStayInRangeAndVary)
{
    std::set<int64_t> seen;
    for (int i = 0; i < 200; ++i) {
        int64_t seed = drawSeed();
        ASSERT_GE(seed, 0);
        ASSERT_LE(seed, kSeedMax);
        seen.insert(seed);
    }
    // Leaves room for a few chance repeats among 200 draws.
    EXPECT_GT(seen.size(), 190u);
}

TEST(RandomTest, UuidIsUpperCaseVersion4WithTheRfcVariant)
{
    Scripted ones{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    EXPECT_EQ(makeUUID(ones.source()), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
    Scripted zeros{{0, 0, 0, 0}};
    EXPECT_EQ(makeUUID(zeros.source()), "00000000-0000-4000-8000-000000000000");
    // Each word supplies four bytes, lowest byte first, so 0x33221100 prints as 00112233. The high
    // nibble of byte 6 is forced to 4, which turns 66 into 46 here. The top two bits of byte 8 are
    // forced to 10, so 88 stays 88.
    Scripted bytes{{0x33221100u, 0x77665544u, 0xBBAA9988u, 0xFFEEDDCCu}};
    EXPECT_EQ(makeUUID(bytes.source()), "00112233-4455-4677-8899-AABBCCDDEEFF");

    const std::regex shape("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        std::string id = makeUUID();
        ASSERT_EQ(id.size(), 36u);
        ASSERT_TRUE(std::regex_match(id, shape)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 500u);
}

} // namespace
} // namespace qm
