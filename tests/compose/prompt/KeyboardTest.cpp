// The prompt screen's keyboard: Ctrl+Enter creates as the create button does, only while
// the screen is in front; Escape has nothing to close here.

#include "tests/compose/prompt/PromptScreenFixture.h"

namespace qm::test {
namespace {

class PromptKeyboardTest : public PromptScreenTest {
protected:
    // Reports whether the host handled the chord, settling first so the chord's effects are in
    // place before the test checks them.
    bool key(const std::string& chord)
    {
        const bool handled = host->onKey(chord);
        settle();
        return handled;
    }
};

TEST_F(PromptKeyboardTest, CtrlEnterCreatesWithTheCreateButtonsGuard)
{
    open();
    EXPECT_TRUE(key("Ctrl+Enter"));
    // With an empty prompt the chord shows the empty-prompt message and opens nothing.
    EXPECT_TRUE(findText(std::string(Discover::kEmptyPromptMessage)));
    EXPECT_TRUE(calls->opened.empty());
    EXPECT_FALSE(model->openImageValue->isGen);

    // While typing, too: the input leaves the chord to the screen.
    type("a lighthouse");
    ASSERT_TRUE(input().isFirstResponder());
    EXPECT_TRUE(key("Ctrl+Enter"));
    ASSERT_EQ(calls->opened.size(), 1u);
    // The chord opens the result as the create button does: presented from the prompt screen, with
    // the unlessFlyIn animation, the typed keywords and the quick flag set.
    EXPECT_EQ(calls->opened[0].presenter, screen.get());
    EXPECT_EQ(calls->opened[0].animation, ResultAnimation::unlessFlyIn);
    EXPECT_EQ(model->openImageValue->keywords, std::optional<std::string>("a lighthouse"));
    EXPECT_TRUE(model->openImageValue->isGen);
    EXPECT_TRUE(model->discover->value->isQuick);
}

TEST_F(PromptKeyboardTest, NothingHappensWhileAnotherScreenIsInFront)
{
    int settings = 0, advanced = 0;
    // These counters are expected to rise by one when the settings page and the advanced page are
    // shown.
    registerDouble("DiscoverPopPage", "settings", settings);
    registerDouble("DiscoverAdvanced", "advanced", advanced);
    open();
    type("a lighthouse");
    endEditing(host->window());
    settle();

    tapView(*layout().settingsB);
    ASSERT_EQ(settings, 1);
    EXPECT_FALSE(key("Ctrl+Enter"));
    // Dismissing without animation and settling puts the prompt screen back in front before the
    // next step.
    navigation->presentedViewController()->dismiss(false);
    settle(1);

    tapView(*layout().advancedB);
    settle(1);
    ASSERT_EQ(advanced, 1);
    EXPECT_FALSE(key("Ctrl+Enter"));
    EXPECT_TRUE(calls->opened.empty());

    // Once the advanced screen is popped, the prompt screen is in front again and the chord
    // creates once more.
    navigation->popViewController(false);
    settle(1);
    EXPECT_TRUE(key("Ctrl+Enter"));
    EXPECT_EQ(calls->opened.size(), 1u);
}

TEST_F(PromptKeyboardTest, EscapeOnThePlainScreenIsLeftAlone)
{
    open();
    type("a lighthouse");
    EXPECT_TRUE(key("Escape")) << "the input's first: it stops editing";
    EXPECT_FALSE(input().isFirstResponder());
    // Once editing has stopped, a second Escape is not handled and the prompt and screen stay as
    // they were.
    EXPECT_FALSE(key("Escape")) << "then nothing on the screen takes it";
    EXPECT_EQ(prompt(), "a lighthouse");
    EXPECT_FALSE(navigation->presentedViewController());
}

} // namespace
} // namespace qm::test
