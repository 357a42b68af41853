// The onboarding of the real app on a first launch, driven through the automation driver:
// the carousel and its prompt, the second screen's dice and Generate through the embedded
// service, and the onboarding result whose Done lands on the prompt screen for good.

#include "tests/e2e/ResultSession.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr const char* kFirstSample =
    "A cute Ragdoll cat kitten riding a kayak down violent rapids, holding a paddle and struggling to survive";
constexpr const char* kLastSample = "An ancient temple lost in a gigantic forest";

TEST(OnboardingSession, FirstLaunchGoesThroughBothScreensAndAResultToThePromptScreen)
{
    AppProcess app; // an empty home: never onboarded
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForId("onboarding1"));
    app.advance(1);
    EXPECT_EQ(textOf(app, "onboardingPrompt"), std::optional<std::string>(kFirstSample));

    // The prompt copies itself when tapped.
    ASSERT_TRUE(app.tapId("onboardingPrompt"));
    app.advance(0.5);
    EXPECT_EQ(app.send({{"cmd", "pasteboard"}}).value("text", Json()), Json(kFirstSample));
    app.advance(3);

    // A drag a little over half an item to the right settles on the sample before: the last.
    auto carousel = app.findId("carousel");
    ASSERT_TRUE(carousel);
    const double itemWidth = carousel->height * 226 / 300;
    ASSERT_TRUE(app.send({{"cmd", "drag"},
                          {"from", {carousel->x + 40, carousel->midY()}},
                          {"to", {carousel->x + 40 + itemWidth * 0.6, carousel->midY()}},
                          {"seconds", 0.6},
                          {"steps", 12}})
                    .value("ok", false));
    app.advance(2);
    EXPECT_EQ(textOf(app, "onboardingPrompt"), std::optional<std::string>(kLastSample));

    ASSERT_TRUE(app.tapId("continueB"));
    ASSERT_TRUE(app.waitForId("onboarding2"));
    app.advance(1);
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>("Imagine anything..."));

    // Generate without a prompt asks for one.
    ASSERT_TRUE(app.tapId("generateB"));
    app.send({{"cmd", "advance"}, {"seconds", 0.3}});
    EXPECT_TRUE(app.findText("Please enter a prompt to create"));
    app.advance(3);

    ASSERT_TRUE(app.tapId("ideasB"));
    app.advance(1);
    auto idea = textOf(app, "promptDisplay");
    ASSERT_TRUE(idea);
    EXPECT_NE(*idea, "Imagine anything...");
    EXPECT_FALSE(idea->empty());

    ASSERT_TRUE(app.tapId("generateB"));
    ASSERT_TRUE(waitForPicture(app)) << "the embedded service answered with a picture";
    app.advance(1);
    EXPECT_TRUE(app.findId("imageView"));
    EXPECT_TRUE(app.findId("finishB"));
    EXPECT_EQ(textOf(app, "imageSizeText"), std::optional<std::string>("512x512"));
    auto shownPrompt = textOf(app, "keywordsText");
    ASSERT_TRUE(shownPrompt);
    EXPECT_EQ(idea->rfind(*shownPrompt, 0), 0u) << "the result carries the prompt: " << *shownPrompt;

    ASSERT_TRUE(app.tapId("finishB"));
    ASSERT_TRUE(app.waitUntil([&] { return !app.findId("onboarding2") && app.findId("createB"); }));
    app.advance(1);
    EXPECT_FALSE(app.findId("onboarding1"));
    Json defaults = app.send({{"cmd", "defaults"}});
    ASSERT_TRUE(defaults.value("ok", false));
    EXPECT_EQ(defaults["values"]["didOnboard"], true);

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
