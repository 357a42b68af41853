// The prompt screen of the real app, driven through the automation driver: typing, the
// counter, a chip, clear and the empty-prompt message.

#include "tests/e2e/ComposeSession.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PromptSession, TypeUseAChipClearAndAskForAPromptBeforeCreating)
{
    OnboardedHome home;
    AppProcess app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForId("promptInput"));
    app.advance(1);

    ASSERT_TRUE(app.tapId("promptInput"));
    ASSERT_TRUE(app.send({{"cmd", "type"}, {"text", "a fox in snow"}}).value("ok", false));
    app.advance(0.6);
    EXPECT_EQ(textOf(app, "wordsCount"), std::optional<std::string>("13/500"));
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>("a fox in snow"));
    EXPECT_TRUE(app.findId("toolBar")) << "the keyboard bar shows while editing";

    // The first chip of the shipped catalogue.
    ASSERT_TRUE(app.tapText("cinematic lighting"));
    app.advance(0.5);
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>("a fox in snow, cinematic lighting"));
    EXPECT_EQ(textOf(app, "wordsCount"), std::optional<std::string>("33/500"));

    ASSERT_TRUE(app.tapId("clearWordsB"));
    app.advance(0.5);
    EXPECT_EQ(textOf(app, "wordsCount"), std::optional<std::string>("0/500"));
    EXPECT_EQ(textOf(app, "promptDisplay"), std::optional<std::string>("Imagine anything..."));

    ASSERT_TRUE(app.tapId("createB"));
    // Only the clock: an idle run would also fire the timer that takes the message away.
    app.send({{"cmd", "advance"}, {"seconds", 0.3}});
    EXPECT_TRUE(app.findText("Please enter a prompt to create"));
    app.advance(3);
    EXPECT_FALSE(app.findText("Please enter a prompt to create"));

    EXPECT_TRUE(app.send({{"cmd", "quit"}}).value("ok", false));
    EXPECT_EQ(app.wait(), 0);
}

} // namespace
} // namespace qm
