// The edit screen's keyboard shortcuts, offered through the window as a key press is: copy,
// undo and redo under the buttons' conditions, brush size steps, and Escape closing what is
// open from the top down.

#include "tests/results/edit/EditFixture.h"

#include "library/store/PictureSettings.h"
#include "platform/views/KeyChord.h"
#include "platform/window/SystemServices.h"
#include "results/edit/EditTools.h"
#include "ui/menus/AlertView.h"
#include "ui/menus/EditDrop.h"
#include "ui/sliders/SliderView.h"

namespace qm {
namespace {

using test::answerColour;
using test::shows;
using test::solid;

// Fake system services, including the pasteboard, are installed after the base SetUp and reset
// after the base TearDown. fakes holds their handles for the assertions.
class EditShortcutsTest : public test::EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        fakes = SystemServices::shared().installFakes();
    }
    void TearDown() override
    {
        EditFixture::TearDown();
        SystemServices::shared().reset();
    }

    bool press(const char* chord)
    {
        // The chord goes through the window's key-command dispatch, as a real key press does.
        // Whether a handler took it is captured before settling.
        bool taken = window->dispatchKeyCommand(keyChord(chord));
        // Settling 0.3 s lets toasts, overlays and dismissals triggered by the key finish before
        // the caller asserts.
        settle(0.3);
        return taken;
    }

    // A stroke with the brush, answered.
    void paint()
    {
        // A brush stroke with its answer creates one undoable edit; the fake service answers with
        // answerColour(0).
        chooseTool(1);
        stroke();
        waitForAnswers();
    }

    std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        // Only AlertViews that are direct children of the edit view count as toasts.
        for (const auto& v : edit->view()->subviews())
            if (auto* toast = dynamic_cast<AlertView*>(v.get()))
                texts.push_back(toast->content->text());
        return texts;
    }

    FakeSystemServices fakes;
};

TEST_F(EditShortcutsTest, CtrlCCopiesThePictureOnScreenAsPngWithTheSettingsItWasMadeWith)
{
    open(solid({120, 90}, Color::white()));
    // The metadata is attached before painting, so it must survive the edit and ride along on the
    // copy.
    PictureSettings made;
    made.info.setString("prompt", "a harbour at night");
    made.info.setInt("seed", 77);
    made.info.setInt("num_inference_steps", 30);
    edit->setPictureMetadata(pictureMetadata(made));
    paint();

    EXPECT_TRUE(press("Ctrl+C"));
    auto png = fakes.pasteboard->image();
    ASSERT_TRUE(png);
    EXPECT_EQ(sniffImageFormat(*png), ImageFormat::png);
    // Decoding at scale 1.0 must give back 120x90, the picture's own size.
    auto copied = Picture::decode(*png, 1.0);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size(), (Size{120, 90}));
    EXPECT_TRUE(shows(*copied, answerColour(0))) << "the edited picture, not the opening one";
    // The settings are read back from the PNG bytes themselves, not from the screen.
    auto settings = pictureSettings(std::span<const uint8_t>(*png));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->info.string("prompt"), "a harbour at night");
    EXPECT_EQ(settings->info.integer("seed"), 77);
    EXPECT_EQ(settings->info.integer("num_inference_steps"), 30);
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), "Copied to clipboard!");
}

TEST_F(EditShortcutsTest, APictureWhoseSettingsAreUnknownIsCopiedWithoutAnyAndNoPictureCopiesNothing)
{
    open(solid({64, 48}, Color::white()));
    EXPECT_TRUE(press("Ctrl+C"));
    auto png = fakes.pasteboard->image();
    ASSERT_TRUE(png);
    // With no metadata set, the copied PNG carries no metadata entries.
    EXPECT_TRUE(readPictureMetadata(*png).empty());

    root->dismiss(false);
    settle();
    // A string is placed on the pasteboard first so that any copy would overwrite it.
    fakes.pasteboard->setString("kept");
    open(std::nullopt);
    // Without a picture the shortcut's return value is not asserted; only the pasteboard and
    // toasts are.
    press("Ctrl+C");
    EXPECT_EQ(fakes.pasteboard->string(), "kept");
    EXPECT_TRUE(toasts().empty());
}

TEST_F(EditShortcutsTest, UndoAndRedoKeysActOnlyWhenTheirButtonsWould)
{
    Picture opening = solid({120, 90}, Color::white());
    open(opening);
    // Nothing to undo or redo yet: taken, and nothing changes.
    EXPECT_TRUE(press("Ctrl+Z"));
    // Both shortcuts are taken even with nothing to undo or redo, yet the picture and undo count
    // stay as they were.
    EXPECT_TRUE(press("Ctrl+Shift+Z"));
    EXPECT_TRUE(edit->shownPicture()->isSameAs(opening));
    EXPECT_EQ(model.edit->undoCount(), 0);

    paint();
    // Undo returns to the opening picture and moves the edit onto the redo stack.
    press("Ctrl+Z");
    EXPECT_TRUE(edit->shownPicture()->isSameAs(opening));
    EXPECT_EQ(model.edit->redoCount(), 1);
    press("Ctrl+Z");
    EXPECT_EQ(model.edit->redoCount(), 1) << "a second undo has nothing to undo";
    press("Ctrl+Shift+Z");
    EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(0)));
    EXPECT_EQ(model.edit->undoCount(), 1);
    press("Ctrl+Shift+Z");
    EXPECT_EQ(model.edit->undoCount(), 1);

    // While a request runs, neither acts.
    std::atomic<bool> asked{false};
    // This handler replaces the answer for the next stroke. It blocks on gates[0] and then answers
    // with answerColour(5). asked is atomic because the handler runs on the server's thread.
    server.on("POST", "/remove_object", [&](const test::RecordedRequest&, httplib::Response& res) {
        asked = true;
        gates[0].wait();
        res.set_content(test::jpeg(solid({120, 90}, answerColour(5))), "image/jpeg");
    });
    stroke();
    ASSERT_TRUE(loop().runUntil([&] { return asked.load(); }, test::kNetLimit));
    // Exactly one request is in flight at this point.
    ASSERT_EQ(edit->pendingRequests(), 1);
    // While that request runs, Ctrl+Z leaves the redone answerColour(0) picture on screen.
    press("Ctrl+Z");
    EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(0)));
    EXPECT_EQ(model.edit->undoCount(), 1);
    gates[0].open();
    waitForAnswers();
    // Once the answerColour(5) answer arrives, undo removes it and returns to answerColour(0).
    press("Ctrl+Z");
    EXPECT_TRUE(shows(*edit->shownPicture(), answerColour(0))) << "undoes the answer that came in";
}

TEST_F(EditShortcutsTest, BrushSizeStepsStayOnTheGridAndWithinTheRange)
{
    struct Case {
        double from;
        int steps;
        double to;
    };
    // Sizes move on a 0.1 grid clamped to 0 to 1. An off-grid value snaps to the next grid point
    // in the step's direction, so 0.55 goes to 0.6 up or 0.5 down. 0.3 by 3 gives 0.6, 0.95 up
    // stops at 1.0, and 0.05 down stops at 0.0.
    const Case cases[] = {
        {0.5, 1, 0.6},   {0.5, -1, 0.4},  {0.55, 1, 0.6},  {0.55, -1, 0.5}, {0.7, 1, 0.8},
        {0.95, 1, 1.0},  {1.0, 1, 1.0},   {0.05, -1, 0.0}, {0.0, -1, 0.0},  {0.3, 3, 0.6},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(edit::steppedBrushSize(c.from, c.steps), c.to, 1e-9) << c.from << " by " << c.steps;
}

TEST_F(EditShortcutsTest, BracketsResizeTheBrushAndTheOpenSliderFollows)
{
    // Starting at 0.9, one "]" reaches the top of the range and the second must be a clamped
    // no-op.
    model.openEditValue->brushValue.size = 0.9;
    open(solid({600, 400}, Color::white()));
    chooseTool(1);
    // The key is reported as taken even when the size is already at 1.0.
    EXPECT_TRUE(press("]"));
    EXPECT_NEAR(model.openEditValue->brushValue.size, 1.0, 1e-9);
    EXPECT_TRUE(press("]"));
    EXPECT_NEAR(model.openEditValue->brushValue.size, 1.0, 1e-9) << "the top of the range";
    EXPECT_EQ(views().sizeB->title(), "Size: 100");
    EXPECT_DOUBLE_EQ(edit->brushFlow->currentStrokeWidth(), BrushFlow::diameter(1.0));

    tapCenter(*views().sizeB);
    auto slider = overlay<SliderView>();
    ASSERT_TRUE(slider);
    // The knob's frame is recorded before the keys, to measure how far they move it.
    const Rect knob = slider->drager->frame();
    press("[");
    press("[");
    EXPECT_NEAR(model.openEditValue->brushValue.size, 0.8, 1e-9);
    EXPECT_NEAR(slider->percent, 0.8, 1e-9);
    // Two steps down take 0.2 off the percent. The knob's x shifts left by 0.2 of the progress
    // view's width.
    EXPECT_NEAR(slider->drager->frame().x(), knob.x() - 0.2 * slider->progress->bounds().width(), 1e-6);
    EXPECT_EQ(views().sizeB->title(), "Size: 80");

    // The size is set straight on the model. From 0.05 the first "[" lands on 0.0 and the second
    // stays there.
    model.openEditValue->brushValue.size = 0.05;
    press("[");
    press("[");
    EXPECT_NEAR(model.openEditValue->brushValue.size, 0.0, 1e-9) << "the bottom of the range";
    EXPECT_DOUBLE_EQ(edit->brushFlow->currentStrokeWidth(), BrushFlow::diameter(0.0));
}

TEST_F(EditShortcutsTest, EscapeClosesTheOpenMenuSliderOrAlertBeforeTheScreen)
{
    // A 1200x900 picture makes fix face ask first and, as EditToolsTest shows, offers no Upscale.
    open(solid({1200, 900}, Color::white()));
    chooseTool(2);
    ASSERT_TRUE(overlay<EditDrop>());
    // The first Escape closes only the menu; the edit screen stays presented and nothing is
    // requested.
    EXPECT_TRUE(press("Escape"));
    EXPECT_FALSE(overlay<EditDrop>());
    EXPECT_EQ(root->presentedViewController(), edit.get());
    EXPECT_EQ(server.requestCount(), 0u) << "closed without a choice";

    chooseTool(1);
    tapCenter(*views().sizeB);
    ASSERT_TRUE(overlay<SliderView>());
    press("Escape");
    EXPECT_FALSE(overlay<SliderView>());
    EXPECT_EQ(root->presentedViewController(), edit.get());

    // Fix face on a large picture asks first; Escape is that alert's Cancel.
    edit->fixFace();
    // Settling lets the confirmation alert appear before it is looked up.
    settle();
    ASSERT_TRUE(alert());
    press("Escape");
    settle();
    EXPECT_FALSE(alert());
    EXPECT_EQ(root->presentedViewController(), edit.get());
    EXPECT_EQ(server.requestCount(), 0u);

    // With nothing else open, Escape closes the edit screen itself and posts nothing.
    press("Escape");
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(posted.empty()) << "closing hands nothing back";
}

TEST_F(EditShortcutsTest, AScreenPresentedOverTheEditScreenKeepsItFromActing)
{
    open(solid({120, 90}, Color::white()));
    // A bare controller is presented over the edit screen without animation.
    edit->present(std::make_shared<ViewController>(), false);
    settle();
    // While covered, the edit screen takes neither key, copies nothing and stays presented.
    EXPECT_FALSE(press("Ctrl+C"));
    EXPECT_FALSE(press("Escape"));
    EXPECT_FALSE(fakes.pasteboard->image());
    EXPECT_EQ(root->presentedViewController(), edit.get());
}

} // namespace
} // namespace qm
