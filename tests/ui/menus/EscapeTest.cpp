// Escape closes the pop-up in front as a touch outside it does, and only that one.

#include "platform/views/KeyChord.h"
#include "ui/menus/AlertOptionsView.h"
#include "ui/menus/AlertView.h"
#include "ui/menus/DiscoverDrop.h"
#include "ui/menus/MenuDropDown.h"
#include "ui/menus/MenuDropDown_2.h"
#include "ui/sliders/DiscoverSlider.h"
#include "ui/sliders/SliderView.h"

#include "tests/ui/sliders/SliderFixture.h"

#include <functional>
#include <string>

namespace qm {
namespace {

// results collects completion indices, dismissals counts slider pop-over dismiss callbacks, and
// presses counts presses of the source button.
class EscapeTest : public test::SliderFixture {
protected:
    std::vector<int> results;
    int dismissals = 0;
    int presses = 0;

    // True when the window handles the key chord; false means it was passed on.
    bool press(const char* chord) { return host->window().dispatchKeyCommand(keyChord(chord)); }
    // Looks only at root's direct children, matched by identity.
    bool isInRoot(const View& v)
    {
        for (const auto& child : root().subviews())
            if (child.get() == &v)
                return true;
        return false;
    }
};

TEST_F(EscapeTest, EscapeClosesEachKindOfPopUpWithoutAChoice)
{
    struct Case {
        const char* kind;
        // Opens the pop-up over the screen; answers it and how to ask whether it closes.
        std::function<std::pair<std::shared_ptr<View>, std::function<bool()>>()> open;
        // The drop list and menu report -1 on Escape; the other kinds report nothing.
        std::vector<int> reported; // what its completion got on Escape
    };
    auto source = addButton({150, 400, 90, 40}, presses);
    const Case cases[] = {
        {"drop list",
         [&] {
             auto drop = showDiscoverDrop(*source, "The diffusion sampling method.", {"k_lms", "ddim"}, 0,
                                          [this](int i) { results.push_back(i); }, root());
             return std::pair{std::static_pointer_cast<View>(drop), std::function<bool()>([drop] { return drop->isClosing(); })};
         },
         {-1}},
        {"menu",
         [&] {
             auto menu = std::make_shared<MenuDropDown>();
             menu->completion = [this](int i) { results.push_back(i); };
             menu->show(root(), *source, {{"Newest", {}}, {"Oldest", {}}});
             return std::pair{std::static_pointer_cast<View>(menu), std::function<bool()>([menu] { return menu->isClosing(); })};
         },
         {-1}},
        {"hanging menu",
         [&] {
             auto menu = std::make_shared<MenuDropDown_2>();
             menu->completion = [this](int i) { results.push_back(i); };
             menu->show(root(), *source, {"Share", "Save"});
             return std::pair{std::static_pointer_cast<View>(menu), std::function<bool()>([menu] { return menu->isClosing(); })};
         },
         {}},
        {"options card",
         [&] {
             auto card = std::make_shared<AlertOptionsView>();
             card->title = {"Delete picture?", std::nullopt};
             card->options = {{"Delete", std::nullopt}, {"Keep", std::nullopt}};
             card->action = [this](int i) { results.push_back(i); };
             card->show(root());
             return std::pair{std::static_pointer_cast<View>(card), std::function<bool()>([card] { return card->isClosing(); })};
         },
         {}},
        {"slider pop-over",
         [&] {
             showSliderPopover(source, "How many steps to spend generating (diffusing) your image.",
                               [this] { ++dismissals; }, root());
             // The pop-over is read back as root's newest subview.
             auto popover = std::static_pointer_cast<DiscoverSlider>(root().subviews().back());
             return std::pair{std::static_pointer_cast<View>(popover),
                              std::function<bool()>([popover] { return popover->isClosing(); })};
         },
         {}},
        {"pop-up slider",
         [&] {
             auto slider = std::make_shared<SliderView>();
             slider->present(root(), source, true, true, {}, {}, 10, 150, 0.5, {});
             return std::pair{std::static_pointer_cast<View>(slider), std::function<bool()>([slider] { return slider->isClosing(); })};
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        results.clear();
        auto [overlay, isClosing] = c.open();
        // Half a second lets each pop-up finish building and opening.
        settle(0.5); // built and opened
        ASSERT_TRUE(isInRoot(*overlay));
        // An unrelated chord must be refused and must leave the pop-up open.
        EXPECT_FALSE(press("Ctrl+Enter")); // not its key: passed on
        EXPECT_FALSE(isClosing());
        EXPECT_TRUE(press("Escape"));
        EXPECT_TRUE(isClosing());
        EXPECT_EQ(results, c.reported);
        // A full second lets the close finish and remove the overlay from root.
        settle(1);
        EXPECT_FALSE(isInRoot(*overlay));
        // With nothing left open, Escape is no longer handled.
        EXPECT_FALSE(press("Escape")); // nothing left to close
        EXPECT_EQ(presses, 0);
    }
    // Only the slider pop-over case counts dismissals, and it must count exactly one across all
    // cases.
    EXPECT_EQ(dismissals, 1); // the pop-over told its row once
}

TEST_F(EscapeTest, OnlyTheFrontPopUpClosesAndAToastIsNoPopUp)
{
    auto source = addButton({150, 400, 90, 40}, presses);
    auto below = std::make_shared<MenuDropDown>();
    below->completion = [this](int i) { results.push_back(i); };
    below->show(root(), *source, {{"Newest", {}}});
    auto front = std::make_shared<AlertOptionsView>();
    front->title = {"Delete picture?", std::nullopt};
    front->options = {{"Delete", std::nullopt}};
    front->show(root());
    settle(0.5);
    // A toast goes away by itself; Escape passes it by.
    showToast("Saved", root());
    settle(0.3);

    // The first Escape closes only the options card; the menu below stays open.
    EXPECT_TRUE(press("Escape"));
    EXPECT_TRUE(front->isClosing());
    EXPECT_FALSE(below->isClosing());
    settle(0.5);
    EXPECT_TRUE(press("Escape"));
    EXPECT_TRUE(below->isClosing());
    // The card has no action set, so only the menu's -1 is recorded.
    EXPECT_EQ(results, std::vector<int>{-1});
}

} // namespace
} // namespace qm
