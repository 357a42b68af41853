#pragma once
// The prompt screen at the root of a navigation stack, over a model of its own.

#include "app/StoredKeys.h"
#include "compose/prompt/Discover.h"
#include "compose/prompt/DiscoverLayout.h"
#include "tests/compose/editing/ScreenFixture.h"

namespace qm::test {

class PromptScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        std::vector<std::string> prompts, names;
        for (int i = 0; i < 12; ++i) {
            prompts.push_back("sample prompt " + std::to_string(i));
            names.push_back("sample" + std::to_string(i));
            addArtwork(names.back(), {100, 100.0 + 10 * i});
        }
        makeModel({{"keywords", {"neon", "oil paint", "baroque"}},
                   {"inspires", {"a misty harbour at dawn", "two owls on a wire"}},
                   {"discoverKeywords", prompts},
                   {"discoverImages", names}});
    }

    // Opens the screen; `onboarded` stores the flag that keeps the onboarding away.
    void open(bool onboarded = true)
    {
        if (onboarded) {
            ASSERT_TRUE(keys::write(keys::didOnboard, true, *defaults));
        }
        screen = std::make_shared<Discover>(Discover::Shared{*model, *catalogue, SystemServices::shared(), *defaults,
                                                             *artwork, ResultCalls::recorder(calls), scriptedRandom()});
        showInNavigation(screen);
    }
    DiscoverLayout& layout() { return *screen->layout(); }
    TextView& input() { return *layout().promptBox->input; }
    std::string prompt() const { return model->discover->value->prompt(); }
    std::string counter() { return layout().wordsCount->text(); }
    // Focuses the prompt with a touch, then types.
    void type(const std::string& text)
    {
        if (!input().isFirstResponder())
            tapView(input());
        ASSERT_TRUE(input().isFirstResponder());
        typeText(text);
    }

    std::shared_ptr<Discover> screen;
};

} // namespace qm::test
