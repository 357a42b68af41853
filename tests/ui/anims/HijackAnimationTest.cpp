/*
 * Tests HijackAnimation, which fills hijackView with short HijackLabel texts on rows 26 points
 * high. spawn draws a position, row, colour, length and character, and places a label unless a
 * neighbour is too close, retrying at once. beginLife waits a random 1 to 1.5 s and then removes
 * or moves the label. move puts a dim copy beside the original, which blinks and gives way.
 * hijackLabels lists live labels; copies are labels in the view but not yet listed. Scripted words
 * pin each draw, seeded engines check ranges, and the virtual clock times ticks and lives.
 */
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/anims/ScriptedWords.h"
#include "ui/anims/HijackAnimation.h"

#include <algorithm>
#include <set>

namespace qm {
namespace {

using W = test::ScriptedWords;
using Spawn = HijackAnimation::SpawnResult;

class HijackAnimationTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{1000, 1000}, 2);
    // One shared script; each test fills `next` before the call that draws, in the order that call
    // draws.
    std::shared_ptr<W> words = std::make_shared<W>();

    // An animation whose drawing area has the given size, not started.
    std::shared_ptr<HijackAnimation> unstarted(Size area, bool inWindow = false)
    {
        // hijackView is sized by hand so spawn sees the drawing area without a first drawing.
        auto anim = std::make_shared<HijackAnimation>(Rect{{0, 0}, area});
        anim->setRandom(test::scripted(words));
        anim->hijackView->setFrame({{0, 0}, area});
        if (inWindow)
            window->addSubview(anim);
        return anim;
    }

    // The draws of one spawn: position, colour pick, length pick, character.
    void scriptSpawn(double x, int row, Size area, int colour = 0, int length = 0, int character = 0)
    {
        // The order must match spawn's draws: x in [20, width − 20], then the row with lower end
        // 2, then colour, length and character from 0. A retried spawn takes another five.
        words->next.push_back(W::closed(x, 20, area.width - 20));
        words->next.push_back(W::integer(row, 2));
        words->next.push_back(W::integer(colour, 0));
        words->next.push_back(W::integer(length, 0));
        words->next.push_back(W::integer(character, 0));
    }

    // The label is added to the view and the list directly, so it uses up no draws.
    std::shared_ptr<HijackLabel> listed(HijackAnimation& anim, const std::string& text, Point origin)
    {
        auto label = std::make_shared<HijackLabel>(origin);
        label->setText(text);
        anim.hijackView->addSubview(label);
        anim.hijackLabels.push_back(label);
        return label;
    }

    static bool inView(const HijackAnimation& anim, const View* v)
    {
        auto& subs = anim.hijackView->subviews();
        return std::any_of(subs.begin(), subs.end(), [&](auto& s) { return s.get() == v; });
    }

    // Labels that are in the view but not in hijackLabels, which is where move's copies sit until
    // the original gives way.
    static std::vector<std::shared_ptr<HijackLabel>> copies(const HijackAnimation& anim)
    {
        std::vector<std::shared_ptr<HijackLabel>> out;
        for (auto& s : anim.hijackView->subviews()) {
            auto label = std::dynamic_pointer_cast<HijackLabel>(s);
            if (label && std::find(anim.hijackLabels.begin(), anim.hijackLabels.end(), label) == anim.hijackLabels.end())
                out.push_back(label);
        }
        return out;
    }
};

TEST_F(HijackAnimationTest, FirstDrawingPlacesThirteenLabelsThenTwoEveryInterval)
{
    // The interval is counted in hundredths of a second, so 30 ticks every 0.3 s and 50 every 0.5
    // s.
    for (int interval : {30, 50}) {
        SCOPED_TRACE(interval);
        RunLoop::main().reset(std::make_shared<VirtualClock>(1000));
        auto anim = std::make_shared<HijackAnimation>(Rect{0, 0, 1000, 1000});
        anim->interval = interval;
        anim->setRandom(AnimationRandom([engine = std::make_shared<std::mt19937>(7)] { return uint32_t((*engine)()); }));
        window->addSubview(anim);
        window->prepareFrame();
        ASSERT_TRUE(anim->didLoad());
        EXPECT_EQ(anim->hijackView->frame(), anim->bounds());
        // Eleven spawns and two tick chains; a collision among the eleven is retried at once.
        EXPECT_EQ(anim->hijackLabels.size(), 13u);

        // Holding the shared pointers keeps old labels alive, so a new label can never reuse a
        // seen address and go uncounted.
        std::set<std::shared_ptr<HijackLabel>> seen(anim->hijackLabels.begin(), anim->hijackLabels.end());
        auto fresh = [&] {
            int n = 0;
            for (auto& l : anim->hijackLabels)
                n += seen.insert(l).second ? 1 : 0;
            return n;
        };
        const double period = interval / 100.0;
        const double start = loop().now();
        auto advanceTo = [&](double t) { loop().advance(t - loop().now()); };
        // Across eight ticks, nothing new may appear 5 ms before a tick and exactly two, one per
        // chain, may appear 5 ms after it.
        for (int k = 1; k <= 8; ++k) {
            advanceTo(start + k * period - 0.005);
            EXPECT_EQ(fresh(), 0) << "a label appeared between ticks, tick " << k;
            advanceTo(start + k * period + 0.005);
            EXPECT_EQ(fresh(), 2) << "tick " << k;
        }
        anim->removeFromSuperview();
    }
}

TEST_F(HijackAnimationTest, SpawnPositionsStayOnTheRowsAndInsideTheSideMargins)
{
    // 300 x 260: ten rows, labels on rows 2 to 9 only.
    const Size area{300, 260};
    auto anim = std::make_shared<HijackAnimation>(Rect{{0, 0}, area});
    anim->setRandom(AnimationRandom([engine = std::make_shared<std::mt19937>(3)] { return uint32_t((*engine)()); }));
    window->addSubview(anim);
    window->prepareFrame();
    std::set<double> rows;
    // 100 steps of 0.1 s, so ten seconds of spawns, lives and moves are sampled.
    for (int step = 0; step < 100; ++step) {
        for (auto& l : anim->hijackLabels) {
            Point o = l->frame().origin;
            ASSERT_GE(o.x, 20);
            ASSERT_LE(o.x, 280);
            // Every label top is a whole row, and rows 2 to 9 give tops from 52 to 234.
            ASSERT_EQ(std::fmod(o.y, 26.0), 0) << o.y;
            ASSERT_GE(o.y, 52);
            ASSERT_LE(o.y, 234);
            rows.insert(o.y);
        }
        loop().advance(0.1);
    }
    EXPECT_EQ(rows, (std::set<double>{52, 78, 104, 130, 156, 182, 208, 234}));
}

TEST_F(HijackAnimationTest, SpawnDrawsPositionColourAndText)
{
    struct Case {
        Size area;
        double x;
        int row;
        int colour, length, character;
        Spawn result;
        Point origin;
        const char* text;
        bool dim;
    };
    // Row 2, 9 and 5 give tops 52, 234 and 130. Colour picks 64 and 0 keep the animation's
    // gradient, while 65 and 100 give dim white. A length pick of 90 gives one character and 91
    // gives two. Width 39 leaves no room between the margins, and height 77 is short of the 78
    // that row 2 needs.
    const Case cases[] = {
        {{300, 260}, 20, 2, 64, 90, 0, Spawn::Placed, {20, 52}, "a", false},
        {{300, 260}, 280, 9, 65, 91, 35, Spawn::Placed, {280, 234}, "99", true},
        {{300, 260}, 150, 5, 100, 100, 26, Spawn::Placed, {150, 130}, "00", true},
        {{40, 78}, 20, 2, 0, 0, 25, Spawn::Placed, {20, 52}, "z", false},
        {{39, 260}, 20, 2, 0, 0, 0, Spawn::NoRoom, {}, nullptr, false},
        {{300, 77}, 20, 2, 0, 0, 0, Spawn::NoRoom, {}, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width << "x" << c.area.height << " x=" << c.x);
        words->next.clear();
        auto anim = unstarted(c.area);
        anim->setFirstColor(Color::rgb(0.2, 0.4, 1));
        // A start point of (10, 20) reaches the gradient as (0.1, 0.2), while the end point stays
        // at (1, 0.5).
        anim->startPoint = {10, 20};
        scriptSpawn(c.x, c.row, c.area, c.colour, c.length, c.character);
        ASSERT_EQ(anim->spawn(), c.result);
        if (c.result != Spawn::Placed) {
            // A refused spawn leaves neither the list nor the view changed.
            EXPECT_TRUE(anim->hijackLabels.empty());
            EXPECT_TRUE(anim->hijackView->subviews().empty());
            continue;
        }
        ASSERT_EQ(anim->hijackLabels.size(), 1u);
        auto& label = anim->hijackLabels[0];
        EXPECT_TRUE(inView(*anim, label.get()));
        EXPECT_NEAR(label->frame().origin.x, c.origin.x, 1e-6);
        EXPECT_EQ(label->frame().origin.y, c.origin.y);
        EXPECT_EQ(label->text(), std::string(c.text));
        EXPECT_EQ(label->label->text(), c.text);
        EXPECT_GT(label->frame().width(), 0);
        EXPECT_EQ(label->frame().size, label->label->bounds().size);
        EXPECT_EQ(label->gradient->frame(), label->label->bounds());
        auto expected = c.dim ? std::vector<Color>{Color::white(1, 0.3), Color::white(1, 0.3)} : anim->gradientColors;
        EXPECT_EQ(label->gradientColors(), expected);
        EXPECT_EQ(label->gradient->colors(), expected);
        EXPECT_EQ(label->gradient->startPoint(), (Point{0.1, 0.2}));
        EXPECT_EQ(label->gradient->endPoint(), (Point{1, 0.5}));
        EXPECT_EQ(label->maskView(), label->label);
    }
}

TEST_F(HijackAnimationTest, NewLabelsCollideWithNeighboursOnTheSameRowAndRetryAtOnce)
{
    const Size area{300, 260};
    // Measuring "a" in a probe label keeps the cases independent of the font's width.
    const double w = [] {
        HijackLabel probe;
        probe.setText("a");
        return probe.frame().width();
    }();
    // The new label goes to (150, 104); `at` is where a listed label sits.
    struct Case {
        const char* why;
        Point at;
        bool collides;
    };
    // A gap of under 20 points on either side collides and one over 20 does not. A top within 4
    // points of the new top collides and 5 points does not; the next row never collides.
    const Case cases[] = {
        {"same place", {150, 104}, true},
        {"covers the new left edge", {150 - w / 2, 104}, true},
        {"covers the new right edge", {150 + w / 2, 104}, true},
        {"19 to the right", {150 + w + 19, 104}, true},
        {"21 to the right", {150 + w + 21, 104}, false},
        {"19 to the left", {150 - w - 19, 104}, true},
        {"21 to the left", {150 - w - 21, 104}, false},
        {"top 4 lower", {150, 108}, true},
        {"top 5 lower", {150, 109}, false},
        {"next row", {150, 130}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        words->next.clear();
        auto anim = unstarted(area, true);
        auto other = listed(*anim, "b", c.at);
        scriptSpawn(150, 4, area);
        // On a collision the retry lands far away on row 8.
        scriptSpawn(40, 8, area);
        Spawn result = anim->spawn();
        EXPECT_EQ(result, c.collides ? Spawn::Collided : Spawn::Placed);
        // A collision still ends with the retry placed, so two labels are listed either way.
        ASSERT_EQ(anim->hijackLabels.size(), 2u);
        EXPECT_EQ(anim->hijackLabels[1]->frame().origin.y, c.collides ? 208 : 104);
        anim->removeFromSuperview();
    }
}

TEST_F(HijackAnimationTest, LifeEndsInRemovalOrAMoveAndTwoCharactersNeverMove)
{
    struct Case {
        const char* text;
        int choice; // 0: move, for a single character
        bool moves;
    };
    // Choice 0 moves only a single character; "aa" and "77" are removed even with that choice.
    const Case cases[] = {{"a", 0, true}, {"a", 1, false}, {"a", 2, false}, {"aa", 0, false}, {"77", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " choice " << c.choice);
        words->next.clear();
        auto anim = unstarted({300, 260});
        auto label = listed(*anim, c.text, {150, 130});
        // A life of 1.2 s, the scripted choice, then direction pick 0 (left) for a move.
        words->next = {W::closed(1.2, 1, 1.5), W::integer(c.choice, 0), W::integer(0, 0)};
        anim->beginLife(label);
        // 1.19 s is just before the life ends at 1.2 s, and 0.02 s more is just after.
        loop().advance(1.19);
        EXPECT_TRUE(inView(*anim, label.get()));
        EXPECT_EQ(anim->hijackLabels.size(), 1u);
        loop().advance(0.02);
        if (c.moves) {
            EXPECT_EQ(anim->hijackLabels.size(), 1u);
            // After a move the original is still listed and the copy sits in the view, not yet
            // listed.
            EXPECT_EQ(copies(*anim).size(), 1u);
        } else {
            EXPECT_TRUE(anim->hijackLabels.empty());
            EXPECT_FALSE(inView(*anim, label.get()));
            EXPECT_TRUE(copies(*anim).empty());
        }
    }
}

TEST_F(HijackAnimationTest, LifeLastsBetweenOneAndOneAndAHalfSeconds)
{
    // Lives at both ends of the [1, 1.5] range are checked 1 ms either side.
    for (double delay : {1.0, 1.5}) {
        words->next.clear();
        auto anim = unstarted({300, 260});
        auto label = listed(*anim, "aa", {150, 130});
        words->next = {W::closed(delay, 1, 1.5)};
        anim->beginLife(label);
        loop().advance(delay - 0.001);
        EXPECT_EQ(anim->hijackLabels.size(), 1u) << delay;
        loop().advance(0.002);
        EXPECT_TRUE(anim->hijackLabels.empty()) << delay;
    }
}

TEST_F(HijackAnimationTest, MovesGoLeftDownOrUpWithABlinkAndTheCopyLivesOn)
{
    struct Case {
        int pick;
        double dx, dy; // in units of (w + 5) and (h + 5)
    };
    // Pick 0 jumps left by one width plus 5, pick 1 down and pick 2 up by one height plus 5. No
    // pick goes right.
    const Case cases[] = {{0, -1, 0}, {1, 0, 1}, {2, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        words->next.clear();
        auto anim = unstarted({300, 260});
        auto label = listed(*anim, "q", {150, 130});
        const Rect f = label->frame();
        words->next = {W::integer(c.pick, 0)};
        anim->move(label);
        auto made = copies(*anim);
        ASSERT_EQ(made.size(), 1u);
        auto copy = made[0];
        const Point expected{150 + c.dx * (f.width() + 5), 130 + c.dy * (f.height() + 5)};
        EXPECT_NEAR(copy->frame().origin.x, expected.x, 1e-9);
        EXPECT_NEAR(copy->frame().origin.y, expected.y, 1e-9);
        EXPECT_LE(copy->frame().origin.x, f.origin.x) << "moved to the right";
        EXPECT_EQ(copy->text(), label->text());
        EXPECT_EQ(copy->gradientColors(), (std::vector<Color>{Color::white(1, 0.3), Color::white(1, 0.3)}));
        EXPECT_EQ(copy->startPoint(), label->startPoint());

        // The original blinks, then gives way to its copy, whose own life begins.
        EXPECT_EQ(label->alpha(), 1);
        // The blink dims to 0.5 by 0.41 s and is back at 1 by 0.51 s. By 0.71 s the original has
        // been replaced by its copy.
        loop().advance(0.41);
        EXPECT_EQ(label->alpha(), 0.5);
        loop().advance(0.1);
        EXPECT_EQ(label->alpha(), 1);
        EXPECT_TRUE(inView(*anim, label.get()));
        // These draws are for the copy's own life: 1 s, then removal, so it leaves the view by
        // 1.72 s.
        words->next = {W::closed(1, 1, 1.5), W::integer(1, 0)};
        loop().advance(0.2);
        EXPECT_FALSE(inView(*anim, label.get()));
        EXPECT_TRUE(anim->hijackLabels.empty());
        EXPECT_TRUE(inView(*anim, copy.get()));
        loop().advance(1.01);
        EXPECT_FALSE(inView(*anim, copy.get())) << "the copy's life did not begin";
    }
}

TEST_F(HijackAnimationTest, AMoveOntoAnotherLabelIsRefusedAndTheLifeStartsAgain)
{
    enum class Where { TargetTopLeft, TargetBottomRight, OwnCentre, FarAway };
    struct Case {
        const char* why;
        Where where;
        bool refused;
    };
    // The label at (150, 130) jumps left by w + 5.
    const Case cases[] = {
        {"another label over the target's top left probe", Where::TargetTopLeft, true},
        {"another label over the target's bottom right probe", Where::TargetBottomRight, true},
        {"another label over the own centre", Where::OwnCentre, true},
        {"another label far away", Where::FarAway, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        words->next.clear();
        auto anim = unstarted({300, 260});
        auto label = listed(*anim, "q", {150, 130});
        const Rect f = label->frame();
        // The move's target is the label's own frame shifted left by one width plus 5.
        const double tx = f.minX() - (f.width() + 5), ty = f.minY();
        Point covered;
        switch (c.where) {
        // The probes lie 5 points outside the target's top left and bottom right corners; the
        // third probe is the label's own centre.
        case Where::TargetTopLeft: covered = {tx - 5, ty - 5}; break;
        case Where::TargetBottomRight: covered = {tx + f.width() + 5, ty + f.height() + 5}; break;
        case Where::OwnCentre: covered = {f.midX(), f.midY()}; break;
        case Where::FarAway: covered = {30, 30}; break;
        }
        // The blocker starts 1 point before the probe, so its frame contains the probed point.
        auto blocker = listed(*anim, "x", {covered.x - 1, covered.y - 1});
        ASSERT_TRUE(blocker->frame().contains(covered));
        words->next = {W::integer(0, 0)};
        anim->move(label);
        EXPECT_EQ(copies(*anim).size(), c.refused ? 0u : 1u);
        if (!c.refused)
            continue;
        // After 0.7 s a new life of 1 s begins, ending in removal.
        words->next = {W::closed(1, 1, 1.5), W::integer(1, 0)};
        // A refusal waits 0.7 s and then begins a 1 s life, so removal falls between 1.69 and 1.71
        // s.
        loop().advance(1.69);
        EXPECT_TRUE(inView(*anim, label.get()));
        loop().advance(0.02);
        EXPECT_FALSE(inView(*anim, label.get()));
        // The blocker is still listed, which is why one label remains.
        EXPECT_EQ(anim->hijackLabels.size(), 1u);
    }
}

TEST_F(HijackAnimationTest, TicksOnlyWaitWhileMoreThanThirtyLabelsAreListed)
{
    auto anim = std::make_shared<HijackAnimation>(Rect{0, 0, 1000, 1000});
    window->addSubview(anim);
    window->prepareFrame();
    std::vector<std::shared_ptr<HijackLabel>> dummies;
    for (int i = 0; i < 31; ++i)
        dummies.push_back(std::make_shared<HijackLabel>(Point{-100.0 * i, -100}));
    anim->hijackLabels.insert(anim->hijackLabels.end(), dummies.begin(), dummies.end());
    // With more than thirty listed, ticks spawn nothing, so after three seconds only the dummies
    // remain.
    loop().advance(3); // every spawned label has lived its life by now
    EXPECT_EQ(anim->hijackLabels, dummies);

    anim->hijackLabels.pop_back(); // thirty: the next ticks spawn again
    // 0.31 s covers at least one tick at the 0.3 s period, which must spawn again now that thirty
    // are listed.
    loop().advance(0.31);
    EXPECT_GT(anim->hijackLabels.size(), 30u);
}

TEST_F(HijackAnimationTest, PausesOutOfTheWindowResumesInItAndEndsWhenReleased)
{
    auto anim = std::make_shared<HijackAnimation>(Rect{0, 0, 1000, 1000});
    anim->setRandom(test::scripted(words));
    window->addSubview(anim);
    window->prepareFrame();
    // Kept alive so a new label never reuses a seen address.
    std::set<std::shared_ptr<HijackLabel>> seen(anim->hijackLabels.begin(), anim->hijackLabels.end());
    auto fresh = [&] {
        int n = 0;
        for (auto& l : anim->hijackLabels)
            n += seen.insert(l).second ? 1 : 0;
        return n;
    };
    // Two chains, plus one for each collision among the first spawns.
    loop().advance(0.305);
    const int chains = fresh();
    EXPECT_GE(chains, 2);

    anim->removeFromSuperview();
    loop().advance(3);
    EXPECT_EQ(fresh(), 0) << "spawned while out of the window";

    // Every chain comes back at once, and no more.
    window->addSubview(anim);
    // Re-adding restarts every chain at once, and the next tick follows one period later.
    EXPECT_EQ(fresh(), chains);
    loop().advance(0.295);
    EXPECT_EQ(fresh(), 0);
    loop().advance(0.01);
    EXPECT_EQ(fresh(), chains);

    anim->removeFromSuperview();
    std::weak_ptr<HijackAnimation> weak = anim;
    anim.reset();
    // Dropping the last outside reference must free the animation even while steps are still
    // pending.
    EXPECT_TRUE(weak.expired()) << "scheduled steps keep the view alive";
    // Advancing the clock lets the pending steps run with no animation to act on.
    loop().advance(5); // pending steps find nothing to run
}

} // namespace
} // namespace qm
