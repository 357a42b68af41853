/*
 * Checks the first onboarding screen and its glowing search box. OnboardingTest roots an
 * Onboarding, built from eight blank sample pictures, in a navigation stack of a headless window
 * with fake system services, and gives it a factory that counts how often it makes the next
 * screen. Those tests cover copying the middle prompt to the pasteboard with a toast, pushing the
 * next screen once, and the artwork samples. GlowTest places an OnBoardingSearch box in a window
 * and follows its glow by reading the shape's presentation position on the virtual clock.
 */
#include "compose/onboarding/OnBoardingSearch.h"
#include "compose/onboarding/Onboarding.h"
#include "platform/graphics/Artwork.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TextInputRouting.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SystemServices.h"
#include "tests/support/TestSupport.h"
#include "ui/menus/AlertView.h"

namespace qm {
namespace {

class OnboardingTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        fakes = SystemServices::shared().installFakes();
        host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 1);
        std::vector<CarouselEntry> entries;
        for (int i = 0; i < 8; ++i)
            entries.push_back({Picture::draw({8, 8}, 1, [](cairo_t* cr) { cairo_paint(cr); }), "sample " + std::to_string(i)});
        // The factory returns the same `next` each time and counts calls, so nextMade shows how
        // often a push was asked for.
        screen = std::make_shared<Onboarding>(entries, SystemServices::shared(), [this] {
            ++nextMade;
            return next;
        });
        navigation = std::make_shared<NavigationController>(screen);
        host->window().setRootViewController(navigation);
        settle();
    }
    void TearDown() override
    {
        navigation.reset();
        screen.reset();
        host.reset();
        SystemServices::shared().reset();
        VirtualClockTest::TearDown();
    }
    void settle(double seconds = 0)
    {
        if (seconds > 0)
            loop().advance(seconds);
        loop().drain();
        host->window().prepareFrame();
    }
    void tapView(const View& view)
    {
        const Point p = view.convert(view.bounds().center(), nullptr);
        host->pointerDown(p);
        host->pointerUp(p);
        settle();
    }

    FakeSystemServices fakes;
    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<Onboarding> screen;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<ViewController> next = std::make_shared<ViewController>();
    int nextMade = 0;
};

TEST_F(OnboardingTest, TheMiddlePromptShowsAndATapCopiesIt)
{
    EXPECT_EQ(screen->view()->restorationIdentifier(), "onboarding1");
    ASSERT_NE(screen->prompt(), nullptr);
    EXPECT_EQ(screen->prompt()->text(), "sample 0");
    EXPECT_EQ(screen->prompt()->restorationIdentifier(), "onboardingPrompt");

    tapView(*screen->prompt());
    EXPECT_EQ(fakes.pasteboard->string(), std::optional<std::string>("sample 0"));
    bool toast = false;
    // Each AlertView found overwrites `toast`, so the last alert among the subviews decides.
    for (const auto& child : screen->view()->subviews())
        if (auto* alert = dynamic_cast<AlertView*>(child.get()))
            toast = alert->content->text() == Onboarding::kCopiedMessage;
    EXPECT_TRUE(toast);
}

TEST_F(OnboardingTest, ContinuePushesTheSecondScreenOnce)
{
    auto& layout = dynamic_cast<OnboardingLayout&>(*screen->view());
    EXPECT_EQ(layout.continueB->restorationIdentifier(), "continueB");
    tapView(*layout.continueB);
    // A second tap during the transition must neither make nor push another screen.
    tapView(*layout.continueB); // a second tap while it slides in
    settle(NavigationController::kTransitionDuration);
    EXPECT_EQ(nextMade, 1);
    EXPECT_EQ(navigation->topViewController(), next.get());
}

TEST(OnboardingSamples, TheEightPicturesComeFromTheArtworkSkipping4)
{
    auto entries = Onboarding::samples(Artwork::shared());
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[4].prompt, "A long forgotten dragon");
    EXPECT_TRUE(entries[4].image.isSameAs(Artwork::shared().named("onboarding5")));
    EXPECT_TRUE(entries[0].image.isSameAs(Artwork::shared().named("onboarding0")));
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry.image.isEmpty()) << entry.prompt;
        EXPECT_FALSE(entry.prompt.empty());
    }
}

class GlowTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 1);
        box->setFrame({20, 300, 300, 100});
        host->window().addSubview(box);
        loop().drain();
        host->window().prepareFrame();
    }
    void TearDown() override
    {
        box.reset();
        host.reset();
        VirtualClockTest::TearDown();
    }
    // Reads the position as currently animated, not the model value. std::get throws if the stored
    // value is not a Point.
    Point glowAt() const { return std::get<Point>(*box->shape->presentationValue("position")); }

    std::unique_ptr<HeadlessWindowHost> host;
    std::shared_ptr<OnBoardingSearch> box = std::make_shared<OnBoardingSearch>();
};

TEST_F(GlowTest, TheGlowCirclesTheBoxOnceASecondAndStopsWhenTurnedOff)
{
    ASSERT_TRUE(box->glowLoaded());
    EXPECT_EQ(box->maskView(), box->_mask);
    // The mask is 330x110 around the 300x100 box.
    EXPECT_NEAR(box->_mask->frame().size.width, 330, 1e-9);
    EXPECT_NEAR(box->_mask->frame().size.height, 110, 1e-9);
    EXPECT_TRUE(box->shape->shadowPath());
    EXPECT_DOUBLE_EQ(box->shape->shadowRadius(), 20);
    // Samples the glow at 0.32 s and at 0.5 s; it must be at (150,-50) and then at (150,50).
    loop().advance(0.32);
    EXPECT_NEAR(glowAt().x, 150, 1e-6);
    EXPECT_NEAR(glowAt().y, -50, 1e-6);
    loop().advance(0.18);
    EXPECT_NEAR(glowAt().x, 150, 1e-6);
    EXPECT_NEAR(glowAt().y, 50, 1e-6);
    // While the glow runs the mask background has alpha 0; an unset colour reads as white and
    // would fail.
    EXPECT_EQ(box->_mask->backgroundColor().value_or(Color::white()).a, 0.0);

    // The flag only takes effect through update(). Afterwards the presentation position holds
    // still, the model position is back at (0,0), and the mask is opaque red.
    box->isAnimationEnable = false;
    box->update();
    const Point held = glowAt();
    loop().advance(0.3);
    EXPECT_EQ(glowAt(), held) << "the glow holds still";
    EXPECT_EQ(box->shape->position(), (Point{0, 0}));
    EXPECT_EQ(box->_mask->backgroundColor(), Color::rgb(1, 0, 0)) << "the whole box shows";

    box->isAnimationEnable = true;
    box->update();
    EXPECT_EQ(box->_mask->backgroundColor().value_or(Color::white()).a, 0.0);
}

} // namespace
} // namespace qm
