/*
 * Drives the layer animation engine on a virtual clock. Each test adds explicit animations to a
 * Layer, or changes a property inside an AnimationContext with implicit animations on, then
 * advances loop(). It then reads presentationValue, which is what shows on screen, while the model
 * property takes the target at once. Covered are linear and cubic keyframes, springs, repeats,
 * autoreverse, delays, fill, speed and time offset, groups, replacement under a key with its
 * completion flags, and shadow path blending. Once an animation is finished and removed, the
 * presentation shows the model value again.
 */
#include "platform/animation/AnimationContext.h"
#include "platform/layers/Layer.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace qm {
namespace {

class AnimationTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Layer> layer = std::make_shared<Layer>();
    // Both helpers dereference presentationValue without checking it. std::get throws if the
    // presented value holds another type.
    double shown(const std::string& key) { return std::get<double>(*layer->presentationValue(key)); }
    Point shownPoint(const std::string& key) { return std::get<Point>(*layer->presentationValue(key)); }
};

TEST_F(AnimationTest, BasicAnimationChangesPresentationNotModel)
{
    layer->setOpacity(1);
    auto fade = std::make_shared<BasicAnimation>("opacity");
    fade->fromValue = 0.0;
    fade->toValue = 1.0;
    fade->duration = 2;
    layer->addAnimation(fade, "fade");
    // 0.5 s into a 2 s fade from 0 to 1 is expected to show 0.5 / 2 = 0.25, so the default timing
    // here is linear.
    loop().advance(0.5);
    EXPECT_NEAR(shown("opacity"), 0.25, 1e-9);
    EXPECT_EQ(layer->opacity(), 1.0);
    // At 2 s the fade has ended and is removed, so the model opacity 1 shows again.
    loop().advance(1.5);
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(shown("opacity"), 1.0);
}

TEST_F(AnimationTest, SpringWithFullDampingNeverOvershootsAndArrivesAtTheDuration)
{
    for (double velocity : {0.0, 3.0}) {
        layer->setPosition({0, 0});
        layer->setImplicitAnimations(true);
        // As used here, the arguments are duration 0.5 s, delay 0, damping 1.0, the loop's initial
        // velocity, no options and no completion.
        AnimationContext ctx(0.5, 0, 1.0, velocity, {}, nullptr);
        ctx.perform([&] { layer->setPosition({100, 0}); });
        EXPECT_EQ(layer->position().x, 100); // model at once
        double last = 0;
        // Forty-nine steps of 0.01 s reach 0.49 s. x must never pass 100 and never move back by
        // more than 1e-9.
        for (int i = 1; i < 50; ++i) {
            loop().advance(0.01);
            double x = shownPoint("position").x;
            EXPECT_LE(x, 100.0) << "overshoot at step " << i << " velocity " << velocity;
            EXPECT_GE(x, last - 1e-9);
            last = x;
        }
        EXPECT_GT(last, 99.0);
        // The animation began 0.49 s before now, when the first step started.
        double start = loop().now() - 0.49;
        loop().runUntilIdle();
        EXPECT_NEAR(loop().now() - start, 0.5, 1e-9); // ended by its own timer at the duration
        EXPECT_EQ(shownPoint("position").x, 100);
        EXPECT_TRUE(layer->animationKeys().empty());
    }
    // Half way the spring has covered most of the distance already.
    layer->setPosition({0, 0});
    // A 1 s spring, sampled at its midpoint.
    AnimationContext ctx(1.0, 0, 1.0, 0, {}, nullptr);
    ctx.perform([&] { layer->setPosition({100, 0}); });
    loop().advance(0.5);
    EXPECT_GT(shownPoint("position").x, 80);
    EXPECT_LT(shownPoint("position").x, 99.9);
}

TEST_F(AnimationTest, UnderdampedSpringOvershootsThenSettles)
{
    // The spring curve is taken as a plain function of progress from 0 to 1. It is sampled at 101
    // evenly spaced points to find its peak.
    auto spring = TimingFunction::spring(0.3, 0, 1.0);
    double peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, spring(i / 100.0));
    EXPECT_GT(peak, 1.1);
    // Despite the overshoot, the curve ends exactly at 1 and is within 0.01 of 1 by 0.98.
    EXPECT_EQ(spring(1.0), 1.0);
    EXPECT_NEAR(spring(0.98), 1.0, 0.01);
}

TEST_F(AnimationTest, CubicKeyframesPassThroughTheirPointsAtTheirTimes)
{
    auto path = std::make_shared<KeyframeAnimation>("position");
    path->values = {Point{0, 0}, Point{100, 50}, Point{0, 100}, Point{50, 150}};
    // Over a 10 s run, key times 0, 0.2, 0.7 and 1 put the four points at 0, 2, 7 and 10 s.
    path->keyTimes = {0, 0.2, 0.7, 1};
    path->calculationMode = KeyframeAnimation::CalculationMode::Cubic;
    path->duration = 10;
    layer->addAnimation(path);
    // The last sample is taken just before 10 s, because at 10 s the animation ends and is
    // removed.
    const double times[] = {0, 2, 7, 10 - 1e-9};
    double t = 0;
    for (size_t i = 0; i < 4; ++i) {
        loop().advance(times[i] - t);
        t = times[i];
        auto p = shownPoint("position");
        auto want = std::get<Point>(path->values[i]);
        EXPECT_NEAR(p.x, want.x, 1e-3) << i;
        EXPECT_NEAR(p.y, want.y, 1e-3) << i;
    }
    // Between points the cubic path bends: it is not the straight line.
    layer->removeAllAnimations();
    layer->addAnimation(path);
    // 4.5 s is halfway between 2 s and 7 s. A straight line from (100,50) to (0,100) would give x
    // = 50 there, so a distance over 1 shows the bend.
    loop().advance(4.5); // middle of the second segment in time
    auto mid = shownPoint("position");
    EXPECT_GT(std::abs(mid.x - 50), 1.0);
}

TEST_F(AnimationTest, MismatchedKeyTimesSpreadValuesEvenly)
{
    KeyframeAnimation k("opacity");
    k.values = {0.0, 1.0, 0.0};
    // Four key times for three values do not match, so the values are spread evenly at 0, 0.5 and
    // 1.
    k.keyTimes = {0, 0.1, 0.2, 1};
    // 0.75 lies in segment 1, which runs from 0.5 to 1, and sits halfway through it, so local is
    // 0.5.
    auto [segment, local] = k.segmentAt(0.75);
    EXPECT_EQ(segment, 1u);
    EXPECT_NEAR(local, 0.5, 1e-12);
}

TEST_F(AnimationTest, EndlessCumulativeRotationAndSpeedZeroHolds)
{
    auto spin = std::make_shared<BasicAnimation>("transform.rotation.z");
    // With cumulative set, each repeat carries on from the angle the last one reached instead of
    // restarting at 0.
    spin->toValue = 2 * M_PI;
    spin->fromValue = 0.0;
    spin->duration = 1.2;
    spin->cumulative = true;
    spin->repeatCount = Animation::kEndless;
    spin->removedOnCompletion = false;
    layer->addAnimation(spin, "1");
    loop().runUntilIdle(); // an endless animation does not keep the loop busy
    loop().advance(1.5);
    // 1.5 s over a 1.2 s turn is 1.25 turns, or 2.5π. std::remainder strips the whole turn,
    // leaving π/2.
    EXPECT_NEAR(shown("transform.rotation.z"), std::remainder(2 * M_PI * 1.25, 2 * M_PI), 1e-6);
    EXPECT_TRUE(Layer::anyAnimationMoving());

    // Replacing under the same key removes the first one with finished = false.
    bool firstFinished = true, called = false;
    layer->animation("1")->completion = [&](bool f) { called = true, firstFinished = f; };
    // The clone keeps the rotation's settings, so only speed and time offset differ.
    auto held = std::static_pointer_cast<BasicAnimation>(spin->clone());
    held->speed = 0;
    // 0.3 s of a 1.2 s turn is 2π × 0.25 = π/2. Speed 0 keeps it there however far the clock runs.
    held->timeOffset = 0.3; // a quarter turn, held
    layer->addAnimation(held, "1");
    EXPECT_TRUE(called);
    EXPECT_FALSE(firstFinished);
    for (int i = 0; i < 3; ++i) {
        loop().advance(0.7);
        EXPECT_NEAR(shown("transform.rotation.z"), M_PI / 2, 1e-6);
    }
    // A held animation does not count as moving, even though it stays on the layer under key 1.
    EXPECT_FALSE(Layer::anyAnimationMoving());
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"1"});
}

TEST_F(AnimationTest, RepeatsAutoreverseDelayAndFill)
{
    auto a = std::make_shared<BasicAnimation>("position.x");
    a->fromValue = 0.0;
    a->toValue = 10.0;
    a->duration = 1;
    a->repeatCount = 2;
    a->autoreverses = true;
    a->beginTime = 1; // one second late
    layer->setPosition({-5, 0});
    layer->addAnimation(a);
    loop().advance(0.5);
    EXPECT_EQ(shownPoint("position").x, -5); // waiting, no backwards fill
    loop().advance(1.0);                     // 0.5 s in
    // At 1.5 s on the clock the animation is 0.5 s into its first forward lap, so 10 × 0.5 = 5.
    EXPECT_NEAR(shownPoint("position").x, 5, 1e-9);
    loop().advance(1.0);                     // 1.5 s: on the way back
    EXPECT_NEAR(shownPoint("position").x, 5, 1e-9);
    loop().advance(0.75);                    // 2.25 s: second lap forward
    // 2.25 s is 0.25 s into the second forward lap, so 10 × 0.25 = 2.5.
    EXPECT_NEAR(shownPoint("position").x, 2.5, 1e-9);
    // Two repeats of there-and-back take 4 s from the 1 s start. By 5.25 s the animation is gone
    // and the model value -5 shows.
    loop().advance(2.0);
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(shownPoint("position").x, -5);

    auto held = std::make_shared<BasicAnimation>("opacity");
    held->fromValue = 1.0;
    held->toValue = 0.2;
    held->duration = 1;
    held->removedOnCompletion = false;
    // Forwards fill with removedOnCompletion false keeps the end value 0.2 on screen, while the
    // model opacity stays 1.
    held->fillMode = FillMode::Forwards;
    layer->addAnimation(held, "hold");
    loop().runUntilIdle();
    EXPECT_NEAR(shown("opacity"), 0.2, 1e-9);
    EXPECT_EQ(layer->opacity(), 1.0);
}

TEST_F(AnimationTest, GroupRunsChildrenOnItsOwnTimeline)
{
    auto group = std::make_shared<AnimationGroup>();
    auto move = std::make_shared<BasicAnimation>("position.y");
    move->fromValue = 0.0;
    move->toValue = 100.0;
    move->duration = 10;
    auto fade = std::make_shared<KeyframeAnimation>("opacity");
    fade->values = {1.0, 0.0, 0.0};
    fade->keyTimes = {0, 0.7, 1};
    fade->duration = 9;
    group->animations = {move, fade};
    // Both children run on the group's 10 s timeline from its start, and the fade lasts only 9 s
    // of it.
    group->duration = 10;
    bool done = false;
    group->completion = [&](bool finished) { done = finished; };
    layer->addAnimation(group, "dot");
    // At 3.15 s, y is 100 × 3.15 / 10 = 31.5. The fade's key time 0.7 of 9 s is 6.3 s, so at 3.15
    // s it is halfway from 1 to 0, giving 0.5.
    loop().advance(3.15);
    EXPECT_NEAR(shownPoint("position").y, 31.5, 1e-9);
    EXPECT_NEAR(shown("opacity"), 0.5, 1e-9);
    loop().runUntilIdle();
    EXPECT_TRUE(done);
    // The clock stood at 1000 when the test began, so the 10 s group ends at 1010.
    EXPECT_EQ(loop().now(), 1010.0);
}

TEST_F(AnimationTest, CompletionsRunInOrderWithFinishedFlags)
{
    layer->setImplicitAnimations(true);
    std::vector<std::string> events;
    // With no damping value this context uses a plain curve. Each completion records which
    // animation ended and its finished flag.
    AnimationContext longer(1.0, 0, std::nullopt, 0, {}, [&](bool f) { events.push_back(std::string("opacity:") + (f ? "1" : "0")); });
    longer.perform([&] { layer->setOpacity(0); });
    AnimationContext shorter(0.5, 0, std::nullopt, 0, {}, [&](bool f) { events.push_back(std::string("position:") + (f ? "1" : "0")); });
    shorter.perform([&] { layer->setPosition({10, 10}); });
    loop().advance(0.25);
    // A later animation of the same property replaces the first: its completion runs
    // at once with finished = false, and the new one starts from what is on screen.
    double before = shown("opacity");
    AnimationContext replacing(1.0, 0, std::nullopt, 0, {AnimationOptions::Curve::Linear}, [&](bool f) { events.push_back(std::string("again:") + (f ? "1" : "0")); });
    replacing.perform([&] { layer->setOpacity(1); });
    EXPECT_EQ(events, (std::vector<std::string>{"opacity:0"}));
    EXPECT_NEAR(shown("opacity"), before, 1e-9);
    loop().runUntilIdle();
    // Position, at 0.5 s long, ends first. The replacing opacity animation started at 0.25 s and
    // runs 1 s, so it ends last.
    EXPECT_EQ(events, (std::vector<std::string>{"opacity:0", "position:1", "again:1"}));

    // With nothing to animate the completion still runs once, on the next turn.
    int calls = 0;
    // A finished true adds 1 and a false adds 100, so a total of 1 proves exactly one call with
    // true.
    AnimationContext none(1.0, 0, 1.0, 0, {}, [&](bool f) { calls += f ? 1 : 100; });
    none.perform([] {});
    // The completion is queued; it does not run inside perform.
    EXPECT_EQ(calls, 0);
    loop().drain();
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationTest, DelayedContextShowsTheStartValueDuringTheDelay)
{
    layer->setImplicitAnimations(true);
    layer->setOpacity(0);
    // Delay 0.5 s, duration 1 s, linear curve.
    AnimationContext ctx(1.0, 0.5, std::nullopt, 0, {AnimationOptions::Curve::Linear}, nullptr);
    ctx.perform([&] { layer->setOpacity(1); });
    loop().advance(0.25);
    // During the delay the start value 0 shows, not the new model value 1.
    EXPECT_EQ(shown("opacity"), 0.0);
    loop().advance(0.75);
    // At 1.0 s the animation is 0.5 s past its delay, which is halfway, so it shows 0.5.
    EXPECT_NEAR(shown("opacity"), 0.5, 1e-9);
}

TEST_F(AnimationTest, LayersThatDoNotBackAViewChangeAtOnce)
{
    // This layer never had setImplicitAnimations(true), so the change inside perform creates no
    // animation.
    AnimationContext ctx(1.0, 0, std::nullopt, 0, {}, nullptr);
    ctx.perform([&] { layer->setOpacity(0.5); });
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_EQ(shown("opacity"), 0.5);
}

} // namespace
} // namespace qm

namespace qm {
namespace {

class PathAnimationTest : public test::VirtualClockTest {};

TEST_F(PathAnimationTest, ShadowPathBlendsPointByPointAndJumpsBetweenDifferentShapes)
{
    auto layer = std::make_shared<Layer>();
    auto small = makePath(BezierPath::rect({0, 0, 10, 10}));
    auto big = makePath(BezierPath::rect({0, 0, 30, 50}));
    auto a = std::make_shared<BasicAnimation>("shadowPath");
    a->fromValue = small;
    a->toValue = big;
    a->duration = 1;
    layer->addAnimation(a);
    loop().advance(0.5);
    auto shown = std::get<PathRef>(*layer->presentationValue("shadowPath"));
    ASSERT_TRUE(shown);
    // Halfway between the 10 by 10 and 30 by 50 rectangles, every point has moved halfway, giving
    // 20 by 30.
    EXPECT_EQ(shown->bounds(), (Rect{0, 0, 20, 30}));

    // An ellipse has other elements than a rectangle: no blend, the end shape shows.
    auto round = makePath(BezierPath::ellipse({0, 0, 40, 40}));
    EXPECT_EQ(blendPaths(*small, *round, 0.3), *round);
}

} // namespace
} // namespace qm
