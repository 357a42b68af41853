#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Button.h"
#include "platform/views/Window.h"
#include "platform/window/HeadlessWindowHost.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/Contrast.h"
#include "ui/anims/Loader.h"

#include <cmath>
#include <numbers>

namespace qm {
namespace {

constexpr double kPi = std::numbers::pi;

class LoaderTest : public test::VirtualClockTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{390, 844}, 2);
    std::shared_ptr<Loader> loader = std::make_shared<Loader>();

    // What a screen does: full size, ring size, start, raise, add.
    void show(double size)
    {
        loader->setFrame(window->bounds());
        loader->size = size;
        loader->start();
        loader->setAlpha(1);
        window->addSubview(loader);
        window->prepareFrame();
    }

    static Point polar(Point centre, double radius, double angle)
    {
        return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }

    double spinAngle() const
    {
        return std::get<double>(*loader->oC->presentationValue("transform.rotation.z"));
    }
};

TEST_F(LoaderTest, RingArcAndGradientFollowTheSize)
{
    struct Case {
        double size;
        double width;
        Rect gradient;
    };
    const Case cases[] = {{20, 8, {-30, -35, 60, 70}}, {10, 4, {-20, -25, 40, 50}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        show(c.size);
        const Point centre{195, 422};
        EXPECT_EQ(loader->cV->frame(), (Rect{centre, Size{}}));
        EXPECT_EQ(loader->gradient->frame(), c.gradient);

        // The track: a ring of the given width about the loader's centre.
        const auto& track = *loader->uC->path();
        const double half = c.width / 2;
        for (double angle : {0.0, kPi / 3, kPi, 1.7 * kPi}) {
            EXPECT_TRUE(track.contains(polar(centre, c.size, angle))) << angle;
            EXPECT_TRUE(track.contains(polar(centre, c.size + half - 0.2, angle))) << angle;
            EXPECT_FALSE(track.contains(polar(centre, c.size + half + 0.2, angle))) << angle;
            EXPECT_FALSE(track.contains(polar(centre, c.size - half - 0.2, angle))) << angle;
        }
        EXPECT_FALSE(track.contains(centre));
        EXPECT_EQ(loader->uC->fillColor(), paletteColor("Gray30"));

        // The arc: the quarter from straight down to the left, about the holder's origin,
        // with round ends.
        const auto& arc = *loader->oC->path();
        EXPECT_TRUE(arc.contains(polar({0, 0}, c.size, 3 * kPi / 4)));
        EXPECT_TRUE(arc.contains(polar({0, 0}, c.size + half - 0.2, 0.55 * kPi)));
        EXPECT_TRUE(arc.contains({half - 0.3, c.size})); // round cap beyond the start
        EXPECT_FALSE(arc.contains(polar({0, 0}, c.size, -kPi / 4)));
        EXPECT_FALSE(arc.contains(polar({0, 0}, c.size, 0)));
        EXPECT_FALSE(arc.contains(polar({0, 0}, c.size, 1.5 * kPi)));
        EXPECT_EQ(loader->oC->fillColor(), Color::black());
        loader->removeFromSuperview();
    }
}

TEST_F(LoaderTest, TheTrackStandsOutFromTheDimmedDarkPage)
{
    loader->start();
    const Color page = paletteColor("Black");
    const Color cover = test::over(*loader->backgroundColor(), page);
    const Color track = test::over(*loader->uC->fillColor(), cover);
    EXPECT_GE(test::contrastRatio(track, cover), 2.0);
    // The arc's gradient still stands out from the track.
    for (const char* end : {"Gradient_1", "Gradient_2"})
        EXPECT_GE(test::contrastRatio(paletteColor(end), track), 1.5) << end;
}

TEST_F(LoaderTest, StartLeavesATransparentDimmingCoverThatTakesTouches)
{
    loader->setFrame(window->bounds());
    loader->setUserInteractionEnabled(false);
    loader->setAlpha(1);
    loader->size = 20;
    loader->start();
    EXPECT_EQ(loader->alpha(), 0);
    EXPECT_TRUE(loader->isUserInteractionEnabled());
    EXPECT_EQ(loader->backgroundColor(), Color::rgb(0, 0, 0, 0.3));

    // Raised over a button, it answers every point, even outside its bounds.
    auto button = std::make_shared<Button>(Rect{20, 20, 100, 44});
    window->addSubview(button);
    loader->setAlpha(1);
    window->addSubview(loader);
    EXPECT_EQ(window->hitTest({50, 40}, nullptr), loader);
    EXPECT_EQ(window->hitTest({389, 843}, nullptr), loader);
    EXPECT_TRUE(loader->pointInside({-500, 2000}, nullptr));
}

TEST_F(LoaderTest, DrawingMasksTheGradientWithTheArcAboveTheTrack)
{
    show(20);
    auto& sublayers = loader->layer().sublayers();
    auto track = std::find(sublayers.begin(), sublayers.end(), loader->uC);
    auto holder = std::find(sublayers.begin(), sublayers.end(), loader->cV->layerRef());
    ASSERT_NE(track, sublayers.end());
    ASSERT_NE(holder, sublayers.end());
    EXPECT_LT(track, holder) << "the track would cover the arc";
    EXPECT_EQ(loader->cV->superview(), loader.get());
    EXPECT_EQ(loader->cV->layer().mask(), loader->oC);
    EXPECT_EQ(loader->gradient->superlayer(), &loader->cV->layer());
    EXPECT_EQ(loader->gradient->startPoint(), (Point{0, 0}));
    EXPECT_EQ(loader->gradient->endPoint(), (Point{0, 1}));
    EXPECT_EQ(loader->gradient->colors(), (std::vector<Color>{paletteColor("Gradient_1"), paletteColor("Gradient_2")}));

    // Drawing again neither duplicates layers nor registers twice.
    const size_t observers = NotificationCenter::defaultCenter().observerCount(kAppDidBecomeActive);
    const size_t layers = sublayers.size();
    loader->setNeedsDisplay();
    window->prepareFrame();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(kAppDidBecomeActive), observers);
    EXPECT_EQ(loader->layer().sublayers().size(), layers);
}

TEST_F(LoaderTest, TheArcTurnsOnceEveryOnePointTwoSecondsForEver)
{
    show(20);
    auto spin = std::dynamic_pointer_cast<BasicAnimation>(loader->oC->animation(Loader::kSpinKey));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->keyPath, "transform.rotation.z");
    EXPECT_EQ(spin->duration, 1.2);
    EXPECT_TRUE(spin->cumulative);
    EXPECT_EQ(spin->repeatCount, Animation::kEndless);

    struct Step {
        double at;
        double angle;
    };
    // The transform keeps the angle within one turn, so compare on the circle.
    const Step steps[] = {{0.3, kPi / 2}, {0.6, kPi}, {0.9, 1.5 * kPi}, {1.2 + 0.3, kPi / 2}, {12 + 0.9, 1.5 * kPi}};
    double start = loop().now();
    for (const auto& s : steps) {
        loop().advance(start + s.at - loop().now());
        const double off = std::remainder(spinAngle() - s.angle, 2 * kPi);
        EXPECT_NEAR(off, 0, 1e-6) << s.at;
    }
    EXPECT_TRUE(Layer::anyAnimationMoving());

    // Starting again replaces the spin rather than adding a second one.
    loader->start();
    EXPECT_EQ(loader->oC->animationKeys(), std::vector<std::string>{Loader::kSpinKey});
}

TEST_F(LoaderTest, BecomingActiveAgainResumesTheSpinOfAShownLoaderOnly)
{
    HeadlessWindowHost host({390, 844}, 2);
    loader->setFrame(host.window().bounds());
    loader->size = 20;
    loader->start();
    loader->setAlpha(1);
    host.window().addSubview(loader);
    host.window().prepareFrame();

    // Lost while in the background.
    loader->oC->removeAnimation(Loader::kSpinKey);
    host.focusChanged(false);
    host.focusChanged(true);
    EXPECT_TRUE(loader->oC->animation(Loader::kSpinKey));
    // It stays raised and keeps blocking the screen beneath.
    EXPECT_EQ(loader->alpha(), 1);
    EXPECT_EQ(host.window().hitTest({10, 10}, nullptr), loader);

    // Taken away, it stops spinning and a later activation leaves it still.
    loader->removeFromSuperview();
    EXPECT_FALSE(loader->oC->animation(Loader::kSpinKey));
    EXPECT_FALSE(Layer::anyAnimationMoving());
    NotificationCenter::defaultCenter().post(kAppDidBecomeActive);
    EXPECT_FALSE(loader->oC->animation(Loader::kSpinKey));
}

TEST_F(LoaderTest, TheAppSharesOneLoader)
{
    // One overlay for the whole app: a screen that shows it takes it from wherever another
    // screen left it, with the size that screen gave it.
    auto first = std::make_shared<View>(Rect{0, 0, 390, 844});
    auto second = std::make_shared<View>(Rect{0, 0, 390, 844});
    Loader::shared()->size = 20;
    first->addSubview(Loader::shared());
    second->addSubview(Loader::shared());
    EXPECT_TRUE(first->subviews().empty());
    ASSERT_EQ(second->subviews().size(), 1u);
    auto shown = std::dynamic_pointer_cast<Loader>(second->subviews().front());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size, 20);
    shown->removeFromSuperview();
}

} // namespace
} // namespace qm
