/*
 * Tests the second onboarding screen, Onboarding_2, over a real Model and HistoryStore in a
 * temporary home, with a catalogue whose only list holds two inspiration samples, one of them 600
 * letters long. open() builds the screen from DiscoverSearchDelegate sources taken from the model,
 * catalogue and fake services. Its random source returns 0 or the largest word, and a callback
 * records the presenter asked to open a result. tapView lets the main queue turn between finger
 * down and up, so focus changes land as they would for a person. The tests cover the glow of the
 * empty box, the layout above the keyboard, the typing limit, the dice button and Generate.
 */
#include "compose/editing/KeyboardBar.h"
#include "compose/onboarding/Onboarding_2.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Keyboard.h"
#include "platform/views/TextInputRouting.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SystemServices.h"
#include "tests/support/TestSupport.h"
#include "ui/menus/AlertView.h"

#include <string>

namespace qm {
namespace {

// At 600 letters it is past the 500-character typing limit, which lets the dice test show that
// samples are not capped.
const std::string kLongSample(600, 'a');

class SecondScreenTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        fakes = SystemServices::shared().installFakes();
        host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 1);
        installTextInputRouting(*host);
        defaults = std::make_unique<UserDefaults>(home.path() / "defaults.json");
        // The store takes `defaults` by reference, so the defaults must be made first.
        store = std::make_unique<HistoryStore>(home.path() / "ArtImages", *defaults);
        catalogue = Catalogue(Catalogue::Lists{{"inspires", {"a fox in the snow", kLongSample}}});
        // The model takes the catalogue and the store. As fields declared before `model`, they are
        // destroyed after it.
        model = std::make_unique<Model>(catalogue, *store);
    }
    void TearDown() override
    {
        if (screen && screen->isViewLoaded())
            endEditing(*screen->view());
        screen.reset();
        host.reset();
        Keyboard::shared().setHeight(0);
        SystemServices::shared().reset();
        VirtualClockTest::TearDown();
    }
    // Shows the screen; random draws pick sample `draw`.
    void open(uint32_t draw = 0)
    {
        DiscoverSearchDelegate::Sources sources;
        sources.model = model->discover;
        sources.catalogue = &catalogue;
        sources.services = &SystemServices::shared();
        // Draw 0 gives word 0 and any other draw the largest word. The tests expect these to pick
        // "a fox in the snow" and the long sample.
        sources.random = [draw] { return draw == 0 ? 0u : 0xFFFFFFFFu; };
        screen = std::make_shared<Onboarding_2>(*model, sources, [this](ViewController& presenter) {
            // Records which controller was asked to present the result.
            opened.push_back(&presenter);
        });
        host->window().setRootViewController(screen);
        settle();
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
        // The main queue turns between finger down and up, as it does for a person: a touch
        // outside the input ends its editing in between.
        const Point p = view.convert(view.bounds().center(), nullptr);
        host->pointerDown(p);
        settle();
        host->pointerUp(p);
        settle();
    }
    void type(const std::string& text)
    {
        host->onTextInput(text);
        settle();
    }
    // Throws std::bad_cast if the screen's view is not an Onboarding_2Layout.
    Onboarding_2Layout& layout() { return dynamic_cast<Onboarding_2Layout&>(*screen->view()); }
    bool glowRuns() { return screen->searchAnimHandle()->isAnimationEnable; }
    std::string toastText()
    {
        // Text of the first AlertView among the subviews; an empty string when none is shown.
        for (const auto& child : screen->view()->subviews())
            if (auto* alert = dynamic_cast<AlertView*>(child.get()))
                return alert->content->text();
        return {};
    }

    test::TempDir home;
    FakeSystemServices fakes;
    std::unique_ptr<HeadlessWindowHost> host;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HistoryStore> store;
    Catalogue catalogue;
    std::unique_ptr<Model> model;
    std::shared_ptr<Onboarding_2> screen;
    std::vector<ViewController*> opened;
};

TEST_F(SecondScreenTest, TheGlowRunsWhileTheBoxIsEmptyAndStopsWhenTyping)
{
    open();
    EXPECT_EQ(screen->view()->restorationIdentifier(), "onboarding2");
    EXPECT_EQ(layout().promptBox->input->restorationIdentifier(), "promptInput");
    EXPECT_TRUE(glowRuns());
    EXPECT_EQ(layout().promptBox->display->text(), "Imagine anything...");

    tapView(*layout().promptBox->input);
    ASSERT_TRUE(layout().promptBox->input->isFirstResponder());
    EXPECT_FALSE(glowRuns()) << "the keyboard is up";
    // With the keyboard up, the glow is off and the opaque red mask shows the whole box.
    EXPECT_EQ(screen->searchAnimHandle()->_mask->backgroundColor(), Color::rgb(1, 0, 0)) << "the whole box shows";
    type("a cat");
    EXPECT_EQ(model->discover->value->prompt(), "a cat");
    EXPECT_EQ(layout().promptBox->display->text(), "a cat");

    // Keyboard down with text: the glow stays off.
    endEditing(*screen->view());
    settle();
    EXPECT_FALSE(glowRuns());

    // Emptied (only spaces left) and keyboard down again: it runs again.
    tapView(*layout().promptBox->input);
    // Only spaces count as empty: once editing ends, the glow restarts and the mask clears.
    layout().promptBox->input->setText("  ");
    endEditing(*screen->view());
    settle();
    EXPECT_TRUE(glowRuns());
    EXPECT_EQ(screen->searchAnimHandle()->_mask->backgroundColor().value_or(Color::white()).a, 0.0);
}

TEST_F(SecondScreenTest, ThePromptAreaRidesAboveTheKeyboard)
{
    // Set before open() so the screen's first layout already knows the keyboard height.
    Keyboard::shared().setHeight(300);
    open();
    const double restingTop = layout().generateB->frame().minY();
    // With the keyboard down the title and the box share the middle of the room above
    // Generate, instead of leaving a hole between them.
    const double above = layout().title->frame().minY() - (layout().safeAreaInsets().top + 48);
    const double below = restingTop - 24 - layout().panel->frame().maxY();
    EXPECT_GT(above, 100);
    EXPECT_NEAR(above, below, 1);
    EXPECT_NEAR(layout().panel->frame().minY(), layout().subtitle->frame().maxY() + 24, 1e-9);

    tapView(*layout().promptBox->input);
    // The bottom constraint targets 320 for the 300-point keyboard; after kKeyboardDuration,
    // Generate sits exactly 320 higher.
    EXPECT_DOUBLE_EQ(screen->constraintBottom()->target(), 320);
    settle(Onboarding_2::kKeyboardDuration);
    EXPECT_NEAR(layout().generateB->frame().minY(), restingTop - 320, 1e-9);
    EXPECT_LE(layout().panel->frame().maxY(), layout().generateB->frame().minY() - 24 + 1e-9) << "the box stays above the keyboard";
    EXPECT_GE(layout().title->frame().minY(), layout().safeAreaInsets().top + 48 - 1e-9);
    EXPECT_EQ(toolBarOf(*screen->view()), nullptr) << "no keyboard bar on this screen";

    endEditing(*screen->view());
    settle(Onboarding_2::kKeyboardDuration);
    EXPECT_DOUBLE_EQ(screen->constraintBottom()->target(), 0);
    EXPECT_NEAR(layout().generateB->frame().minY(), restingTop, 1e-9);
}

TEST_F(SecondScreenTest, TypingPastTheLimitPutsTheLastTextBackWithoutTouchingTheColours)
{
    open();
    const Color first = layout().promptBox->display->firstColor();
    tapView(*layout().promptBox->input);
    type(std::string(499, 'x'));
    // 499 'x' plus "yz" would make 501, so the whole insert is refused and the 499 letters stay,
    // with the first colour unchanged.
    type("yz");
    EXPECT_EQ(layout().promptBox->input->text(), std::string(499, 'x'));
    EXPECT_EQ(model->discover->value->prompt(), std::string(499, 'x'));
    EXPECT_EQ(layout().promptBox->display->firstColor(), first);
    EXPECT_EQ(first, paletteColor("Gradient_1"));
}

TEST_F(SecondScreenTest, TheDiceWritesARandomSampleWholeAndOpensTheKeyboard)
{
    open(1);
    tapView(*layout().ideasB);
    EXPECT_EQ(layout().promptBox->input->text(), kLongSample);
    EXPECT_EQ(layout().promptBox->display->text(), kLongSample);
    EXPECT_EQ(model->discover->value->prompt(), kLongSample) << "the limit is for typing only";
    EXPECT_TRUE(layout().promptBox->input->isFirstResponder());
}

TEST_F(SecondScreenTest, GenerateAsksForAPromptThenOpensAQuickResult)
{
    open();
    // Starts with isQuick false; Generate must turn it on once a prompt is there.
    model->discover->value->isQuick = false;
    tapView(*layout().generateB);
    EXPECT_TRUE(opened.empty());
    // An empty prompt shows kEmptyPromptMessage and opens nothing.
    EXPECT_EQ(toastText(), Onboarding_2::kEmptyPromptMessage);

    model->discover->value->imageSize.first->indexSelect = 1; // not the default: the quick size ignores it
    tapView(*layout().ideasB);
    settle(0.5);
    tapView(*layout().generateB);
    ASSERT_EQ(opened.size(), 1u);
    // The screen itself is the presenter handed to the callback.
    EXPECT_EQ(opened[0], screen.get());
    const OpenImageValue& value = *model->openImageValue;
    EXPECT_EQ(value.keywords, std::optional<std::string>("a fox in the snow"));
    // The quick result is 512x512 whatever size index is selected.
    EXPECT_EQ(value.imageSize, (Size{512, 512}));
    EXPECT_EQ(value.frame, Rect{});
    EXPECT_TRUE(value.images.empty());
    EXPECT_FALSE(value.isAnimate);
    EXPECT_TRUE(value.isGen);
    EXPECT_TRUE(model->discover->value->isQuick);
}

} // namespace
} // namespace qm
