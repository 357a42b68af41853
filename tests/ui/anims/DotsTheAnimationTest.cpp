/*
 * Tests DotsTheAnimation on a virtual clock with scripted or seeded draws. Each dot is a gradient
 * layer in the view's layer, masked by a shape layer whose shadow path is the dot's disc, so the
 * helpers find dots by layer type and read a dot's radius and starting height back from that path.
 * The tests cover the six dots of the first drawing and the two the release loop adds each time,
 * one dot's layout and animations, the ranges of many random dots, colour changes that reach only
 * new dots, and pausing while out of the window.
 */
#include "platform/layers/ShapeLayer.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/anims/ScriptedWords.h"
#include "ui/anims/DotsTheAnimation.h"

#include <numbers>

namespace qm {
namespace {

using W = test::ScriptedWords;

class DotsTheAnimationTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{390, 844}, 2);

    // Sublayers that are not gradient layers are skipped, so only dots are counted.
    static std::vector<std::shared_ptr<GradientLayer>> dots(const View& view)
    {
        std::vector<std::shared_ptr<GradientLayer>> out;
        for (auto& l : view.layer().sublayers())
            if (auto g = std::dynamic_pointer_cast<GradientLayer>(l))
                out.push_back(g);
        return out;
    }

    // Where the dot started: its frame sits at (x0 - radius, G - radius).
    static double ground(const GradientLayer& dot)
    {
        // The frame's top is G minus the radius, and the disc is twice the radius wide. A dot at G
        // 240 with radius 8 has top 232, and 232 + 16 / 2 gives back 240.
        return dot.frame().minY() + dot.mask()->shadowPath()->bounds().width() / 2;
    }

    // Adding the view to the window and preparing a frame triggers the first drawing; the tests
    // expect didLoad() to be true afterwards.
    std::shared_ptr<DotsTheAnimation> started(Rect frame, AnimationRandom random)
    {
        auto view = std::make_shared<DotsTheAnimation>(frame);
        view->setRandom(std::move(random));
        window->addSubview(view);
        window->prepareFrame();
        return view;
    }
};

TEST_F(DotsTheAnimationTest, SixDotsAtFirstDrawingThenTwoPerReleaseEachGoneAfterFourteenSeconds)
{
    // Every draw at one fraction of its range pins the release interval.
    struct Case {
        double fraction;
        double interval;
    };
    // The fractions show the interval running from 0.4 to 1.4 seconds: 0.4 + 0.5 × 1.0 gives 0.9.
    const Case cases[] = {{0, 0.4}, {0.5, 0.9}, {0.999999, 1.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        // Each case gets a new clock, so timers left by the previous case's view cannot fire.
        RunLoop::main().reset(std::make_shared<VirtualClock>(1000));
        auto view = started({0, 0, 300, 200}, test::constantFraction(c.fraction));
        ASSERT_TRUE(view->didLoad());
        // Six at random heights, then the release loop's first two from below.
        auto first = dots(*view);
        // Eight layers: the six placed at random heights plus the release loop's first pair.
        ASSERT_EQ(first.size(), 8u);
        // G is 1.2 times the height, so 240 for a view 200 high.
        EXPECT_NEAR(ground(*first[6]), 240, 1e-6);
        EXPECT_NEAR(ground(*first[7]), 240, 1e-6);
        // With every draw at one fraction, the first six start at fraction × 240; 0.5 gives 120.
        EXPECT_NEAR(ground(*first[0]), c.fraction * 240, 1e-3);

        const double start = loop().now();
        auto advanceTo = [&](double t) { loop().advance(t - loop().now()); };
        for (int k = 1; k <= 4; ++k) {
            // Each release is checked 5 ms before and after k × interval. At 0.9 s, release 2 must
            // fall between 1.795 and 1.805.
            advanceTo(start + k * c.interval - 0.005);
            EXPECT_EQ(dots(*view).size(), 8u + 2 * (k - 1)) << "release " << k;
            advanceTo(start + k * c.interval + 0.005);
            EXPECT_EQ(dots(*view).size(), 8u + 2 * k) << "release " << k;
        }
        // The first eight go exactly fourteen seconds after they came.
        advanceTo(start + 14 - 0.005);
        for (auto& d : first)
            EXPECT_EQ(d->superlayer(), &view->layer());
        // At 14 seconds every one of the first eight leaves the layer tree together with its
        // animations, although the group runs for 15.
        advanceTo(start + 14 + 0.005);
        for (auto& d : first) {
            EXPECT_EQ(d->superlayer(), nullptr);
            EXPECT_FALSE(d->hasAnimations());
        }
        view->removeFromSuperview();
    }
}

TEST_F(DotsTheAnimationTest, ADotIsAMaskedGradientSquareWithAGlowAndARisingFadingTrack)
{
    for (double scale : {2.0, 3.0}) {
        SCOPED_TRACE(scale);
        // The glow radius divides by the window scale, so 16 becomes 8 at scale 2 and about 5.33
        // at scale 3.
        window->setScale(scale);
        auto view = std::make_shared<DotsTheAnimation>(Rect{0, 0, 300, 200});
        auto words = std::make_shared<W>();
        view->setRandom(test::scripted(words));
        view->setFirstColor(Color::rgb(1, 0.5, 0));
        window->addSubview(view);

        // From below: x0, radius, glow, then ten (wobble, height) pairs.
        words->next = {W::closed(100, 20, 280), W::halfOpen(8, 5, 12), W::halfOpen(16, 10, 20)};
        for (int i = 0; i < 10; ++i) {
            words->next.push_back(W::closed(i % 2 ? 25 : -25, -25, 25));
            // Word 0 takes each height draw to the lower end of its range, which gives the factors
            // checked below.
            words->next.push_back(0u); // the lower end of the height range
        }
        auto dot = view->releaseDot(false);
        ASSERT_TRUE(dot);
        const double G = 1.2 * 200, rho = 8;
        EXPECT_NEAR(dot->frame().minX(), 100 - rho, 1e-6);
        EXPECT_NEAR(dot->frame().minY(), G - rho, 1e-6);
        // The frame is 50 by 50 whatever the radius; only the disc inside it changes.
        EXPECT_EQ(dot->frame().size, (Size{50, 50}));
        // Only the first stop was replaced; the second keeps its initial green.
        EXPECT_EQ(dot->colors(), (std::vector<Color>{Color::rgb(1, 0.5, 0), Color::rgb(0, 1, 0)}));
        EXPECT_EQ(dot->startPoint(), (Point{0, 0}));
        EXPECT_EQ(dot->endPoint(), (Point{1, 0}));

        auto mask = std::dynamic_pointer_cast<ShapeLayer>(dot->mask());
        ASSERT_TRUE(mask);
        EXPECT_FALSE(mask->fillColor().has_value());
        ASSERT_TRUE(mask->shadowPath());
        const Rect disc = mask->shadowPath()->bounds();
        // The disc centre sits at (50 − rho) / 2, which is 21 for a radius of 8.
        const double c = (50 - rho) / 2;
        EXPECT_NEAR(disc.midX(), c, 1e-6);
        EXPECT_NEAR(disc.midY(), c, 1e-6);
        EXPECT_NEAR(disc.width(), 2 * rho, 1e-6);
        EXPECT_EQ(mask->shadowColor(), Color::white());
        EXPECT_NEAR(mask->shadowRadius(), 16 / scale, 1e-6);
        EXPECT_EQ(mask->shadowOffset(), (Size{0, 0}));
        EXPECT_EQ(mask->shadowOpacity(), 1);

        auto group = std::dynamic_pointer_cast<AnimationGroup>(dot->animation(dot->animationKeys().at(0)));
        ASSERT_TRUE(group);
        EXPECT_EQ(group->duration, 15);
        ASSERT_EQ(group->animations.size(), 2u);
        auto rise = std::dynamic_pointer_cast<KeyframeAnimation>(group->animations[0]);
        auto fade = std::dynamic_pointer_cast<KeyframeAnimation>(group->animations[1]);
        ASSERT_TRUE(rise && fade);
        EXPECT_EQ(rise->keyPath, "position");
        EXPECT_EQ(rise->duration, 15);
        EXPECT_EQ(rise->calculationMode, KeyframeAnimation::CalculationMode::Cubic);
        ASSERT_EQ(rise->values.size(), 10u);
        // The heights fall in steps of 0.2 G, so the first y is 1.2 × 240 − 25 = 263 and the last
        // is −0.6 × 240 − 25 = −169. x alternates between 125 and 75, which is 100 minus each
        // scripted wobble of −25 or 25.
        const double factors[] = {1.2, 1.0, 0.8, 0.6, 0.4, 0.2, 0, -0.2, -0.4, -0.6};
        for (size_t i = 0; i < 10; ++i) {
            Point p = std::get<Point>(rise->values[i]);
            EXPECT_NEAR(p.x, i % 2 ? 75 : 125, 1e-6) << i;
            EXPECT_NEAR(p.y, factors[i] * G - 25, 1e-6) << i;
        }
        EXPECT_EQ(rise->keyTimes.front(), 0);
        EXPECT_EQ(rise->keyTimes.back(), 1);
        EXPECT_EQ(fade->keyPath, "opacity");
        // The fade reaches zero at 0.7 × 14 = 9.8 s and holds there until the dot is removed at 14
        // s.
        EXPECT_EQ(fade->duration, 14);
        EXPECT_EQ(fade->values, (std::vector<AnimValue>{1.0, 0.0, 0.0}));
        EXPECT_EQ(fade->keyTimes, (std::vector<double>{0, 0.7, 1}));
        view->removeFromSuperview();
    }
}

TEST_F(DotsTheAnimationTest, DotsStartBetweenTheSideMarginsAndRiseFromBelowToAbove)
{
    // A seeded engine gives varied draws that are the same on every run.
    auto view = started({0, 0, 300, 200}, AnimationRandom([e = std::make_shared<std::mt19937>(9)] { return uint32_t((*e)()); }));
    loop().advance(10);
    auto all = dots(*view);
    ASSERT_GT(all.size(), 20u);
    for (auto& d : all) {
        auto mask = std::static_pointer_cast<ShapeLayer>(d->mask());
        const double r = mask->shadowPath()->bounds().width() / 2;
        EXPECT_GE(r, 5);
        // The radius lies in [5, 12) and x0 within 20 of either side of the 300-wide view. At
        // window scale 2 the glow's [10, 20) halves to [5, 10).
        EXPECT_LT(r, 12);
        const double x0 = d->frame().minX() + r;
        EXPECT_GE(x0, 20 - 1e-9);
        EXPECT_LE(x0, 280 + 1e-9);
        EXPECT_GE(mask->shadowRadius(), 10 / 2.0);
        EXPECT_LT(mask->shadowRadius(), 20 / 2.0);
        // Every dot starts between the top and G, which is 240.
        EXPECT_GE(ground(*d), 0);
        EXPECT_LE(ground(*d), 240 + 1e-9);
    }
}

TEST_F(DotsTheAnimationTest, NewColoursReachOnlyNewDots)
{
    // A fraction of 0.3 gives a release interval of 0.4 + 0.3 = 0.7 s.
    auto view = started({0, 0, 300, 200}, test::constantFraction(0.3));
    auto before = dots(*view);
    view->setSecondColor(Color::rgb(0, 0, 1));
    EXPECT_EQ(view->gradientColors[1], Color::rgb(0, 0, 1));
    loop().advance(0.75); // one release at 0.7 s
    int fresh = 0;
    for (auto& d : dots(*view)) {
        bool old = std::find(before.begin(), before.end(), d) != before.end();
        fresh += old ? 0 : 1;
        // Dots made before the change keep their initial green second stop.
        EXPECT_EQ(d->colors()[1], old ? Color::rgb(0, 1, 0) : Color::rgb(0, 0, 1));
    }
    EXPECT_EQ(fresh, 2);
}

TEST_F(DotsTheAnimationTest, NarrowViewsMakeNoDotsAndReleasingPausesOutOfTheWindow)
{
    // A width of 39 is narrower than the two 20-point side margins together. The view still loads
    // but never makes a dot.
    auto narrow = started({0, 0, 39, 200}, test::constantFraction(0.5));
    EXPECT_TRUE(narrow->didLoad());
    EXPECT_TRUE(dots(*narrow).empty());
    loop().advance(3);
    EXPECT_TRUE(dots(*narrow).empty());

    auto view = started({0, 0, 300, 200}, test::constantFraction(0)); // releases every 0.4 s
    view->removeFromSuperview();
    // 14.1 s is past the 14 s lifetime, so the first dots are gone and any dot seen later must
    // have been released after re-adding.
    loop().advance(14.1);
    EXPECT_TRUE(dots(*view).empty()) << "released while out of the window";
    EXPECT_FALSE(Layer::anyAnimationMoving());

    window->addSubview(view);
    // Re-adding releases a pair at once; the next pair follows 0.4 s later.
    EXPECT_EQ(dots(*view).size(), 2u);
    loop().advance(0.405);
    EXPECT_EQ(dots(*view).size(), 4u);

    view->removeFromSuperview();
    std::weak_ptr<DotsTheAnimation> weak = view;
    // Dropping the last outside reference must free the view even though its release loop was
    // started.
    view.reset();
    EXPECT_TRUE(weak.expired()) << "the release loop keeps the view alive";
}

} // namespace
} // namespace qm
