/*
 * Checks planScene on prompts read through the shared vocabulary. It covers where the focal
 * subject sits, how many subjects are placed, which backdrop, water and far layers are filled in,
 * the time of day, sizes and bounds, and how a rider attaches to its boat. Most checks loop over
 * seeds, because the planner's choices depend on the seed while each rule must hold for every
 * seed.
 */
#include "server/painter/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qm::server::painter;

namespace {

const Vocabulary& vocabulary()
{
    // A function-local static: loaded on first call with thread-safe initialisation, then shared
    // by all tests in this file.
    static const Vocabulary v = Vocabulary::loadOrEmpty(Vocabulary::resourcePath());
    return v;
}

SceneLayout plan(const char* prompt, int64_t seed, int w = 400, int h = 300)
{
    // The default 400x300 puts the thirds at x = 133.3 and 266.7.
    return planScene(vocabulary().read(prompt), w, h, seed);
}

const Placement* find(const SceneLayout& L, Motif m)
{
    // Returns the first placement with that motif, or null. The pointer is valid only while L is
    // alive and unchanged.
    for (const auto& p : L.placements)
        if (p.motif == m)
            return &p;
    return nullptr;
}

bool has(const std::vector<Motif>& v, Motif m) { return std::find(v.begin(), v.end(), m) != v.end(); }

} // namespace

TEST(PainterLayout, TheFocalSubjectStandsAtAThirdWhichTheSeedPicks)
{
    int left = 0, right = 0;
    // Over 16 seeds both thirds must turn up at least once, so the side is chosen by the seed
    // rather than fixed.
    for (int64_t seed = 0; seed < 16; ++seed) {
        SceneLayout L = plan("a castle on a hill", seed);
        const Placement* castle = find(L, Motif::Castle);
        ASSERT_TRUE(castle) << seed;
        EXPECT_EQ(castle->role, 0);
        const float third = float(L.width) / 3;
        // The tolerance is 5% of the width: at 400 px the castle must be within 20 px of a third.
        bool atLeft = std::abs(castle->x - third) < L.width * 0.05f;
        bool atRight = std::abs(castle->x - 2 * third) < L.width * 0.05f;
        EXPECT_TRUE(atLeft || atRight) << "seed " << seed << " x " << castle->x;
        left += atLeft;
        right += atRight;
        // The light comes from the other side.
        EXPECT_EQ(L.sunX > L.width * 0.5f, castle->x < L.width * 0.5f) << seed;
        EXPECT_GT(castle->base, L.horizon) << seed;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST(PainterLayout, OnlyTheFirstThreeSubjectsArePlacedAndSkyFeaturesTakeNoPlace)
{
    SceneLayout L = plan("sun, moon and stars over a castle, a dragon, a tree, a lighthouse and a cat", 3);
    std::vector<Motif> placed;
    for (const auto& p : L.placements)
        placed.push_back(p.motif);
    std::sort(placed.begin(), placed.end());
    // placed is sorted, so the expected list is written in Motif's enum order. The lighthouse and
    // cat named after the first three are dropped.
    EXPECT_EQ(placed, (std::vector<Motif>{Motif::Tree, Motif::Castle, Motif::Dragon}));
    EXPECT_TRUE(L.sun && L.moon && L.stars);

    // Ground and water count among the three.
    L = plan("mountains, a lake, a forest, a castle", 3);
    // Mountains, lake and forest take the three slots, so the castle named fourth gets no
    // placement.
    EXPECT_TRUE(L.placements.empty());
    EXPECT_TRUE(has(L.far, Motif::Mountains) && has(L.far, Motif::Forest));
    EXPECT_EQ(L.water, Water::Lake);
}

TEST(PainterLayout, MissingGroundComesFromTheSubjectsUsualSetting)
{
    struct Case {
        const char* prompt;
        Backdrop backdrop;
        Water water;
        std::optional<Motif> far;
    };
    // Each row names a subject and no ground, so the backdrop and water come from that subject. In
    // "a boat below the mountains", the named mountains turn the boat's water from Sea to Lake.
    const Case cases[] = {
        {"a boat", Backdrop::Open, Water::Sea, std::nullopt},
        {"a lighthouse", Backdrop::Open, Water::Sea, std::nullopt},
        {"a koi fish", Backdrop::Underwater, Water::None, std::nullopt},
        {"a dragon", Backdrop::Open, Water::None, Motif::Mountains},
        {"a boat below the mountains", Backdrop::Open, Water::Lake, Motif::Mountains},
        {"a robot", Backdrop::Open, Water::None, Motif::City},
        {"a galaxy", Backdrop::Space, Water::None, std::nullopt},
        {"a neon sign in a rainy alley", Backdrop::Alley, Water::None, std::nullopt},
        {"a city street", Backdrop::Street, Water::None, Motif::City},
    };
    for (const Case& c : cases) {
        SceneLayout L = plan(c.prompt, 7);
        EXPECT_EQ(L.backdrop, c.backdrop) << c.prompt;
        EXPECT_EQ(L.water, c.water) << c.prompt;
        if (c.far) {
            EXPECT_TRUE(has(L.far, *c.far)) << c.prompt;
        }
    }
}

TEST(PainterLayout, TheTimeIsNamedOrFollowsTheSky)
{
    EXPECT_EQ(plan("a barn at dusk", 1).time, TimeOfDay::Dusk);
    EXPECT_EQ(plan("a barn under the moon", 1).time, TimeOfDay::Night);
    EXPECT_EQ(plan("a starry sky over a barn", 1).time, TimeOfDay::Night);
    // A named time outranks the moon, which on its own gives night.
    EXPECT_EQ(plan("a barn under the moon at sunset", 1).time, TimeOfDay::Sunset);
    for (int64_t seed = 0; seed < 12; ++seed) {
        // With no time word and no sky feature, the seed picks only among morning, noon and
        // sunset.
        TimeOfDay t = plan("a barn", seed).time;
        EXPECT_TRUE(t == TimeOfDay::Morning || t == TimeOfDay::Noon || t == TimeOfDay::Sunset) << seed;
    }
}

TEST(PainterLayout, SizesFollowTheKindAndEverythingFitsThePicture)
{
    // A lighthouse towers over a boat in the same water.
    for (int64_t seed = 0; seed < 8; ++seed) {
        SceneLayout L = plan("a lighthouse and a boat", seed);
        ASSERT_TRUE(find(L, Motif::Lighthouse) && find(L, Motif::Boat));
        // Heights follow the kind: the lighthouse is more than 1.5 times the boat's height for
        // every seed.
        EXPECT_GT(find(L, Motif::Lighthouse)->height, find(L, Motif::Boat)->height * 1.5f) << seed;
    }
    const char* prompts[] = {"a castle, a dragon and three cats", "houses by the lake at night", "a bridge over a river",
                             "portrait of a dog", "fish in a reef", "a ship, a planet and a portal", "flowers in a meadow"};
    // Includes extreme sizes such as 64x2048 and 8x8, and two seeds per prompt.
    const std::pair<int, int> sizes[] = {{512, 512}, {452, 600}, {64, 2048}, {333, 77}, {8, 8}};
    for (const char* prompt : prompts)
        for (auto [w, h] : sizes)
            for (int64_t seed : {1, 2}) {
                SceneLayout L = plan(prompt, seed, w, h);
                EXPECT_GE(L.horizon, 0.0f);
                EXPECT_LE(L.horizon, float(h));
                for (const auto& p : L.placements) {
                    EXPECT_GT(p.height, 0.0f) << prompt;
                    // Allowing 0.01 for float rounding, no placement is taller than 90% of the
                    // picture.
                    EXPECT_LE(p.height, h * 0.9f + 0.01f) << prompt;
                    EXPECT_GE(p.x, 0.0f) << prompt;
                    EXPECT_LE(p.x, float(w)) << prompt;
                    EXPECT_GE(p.base, 0.0f) << prompt;
                    EXPECT_LE(p.base, float(h)) << prompt;
                    if (p.motif != Motif::Flowers) {
                        // Width taken as height times aspectOf must stay within 93% of the picture
                        // width; flowers are exempt.
                        EXPECT_LE(p.height * aspectOf(p.motif), w * 0.93f) << prompt << " " << w << "x" << h;
                    }
                }
            }
}

TEST(PainterLayout, ACreatureWithABoatRidesInIt)
{
    SceneLayout L = plan("a cute cat kitten riding a kayak down the rapids", 5);
    const Placement* cat = find(L, Motif::Cat);
    const Placement* boat = find(L, Motif::Boat);
    ASSERT_TRUE(cat && boat);
    ASSERT_TRUE(cat->rides);
    // rides is an index into placements, and it must point at the boat.
    EXPECT_EQ(&L.placements[*cat->rides], boat);
    EXPECT_FLOAT_EQ(cat->x, boat->x);
    EXPECT_LT(cat->height, boat->height);
    EXPECT_TRUE(boat->carries);
    // Drawn just before the boat it sits in, whose hull hides its feet.
    EXPECT_EQ(cat - L.placements.data() + 1, boat - L.placements.data());
}
