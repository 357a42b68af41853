// The result screen's keyboard shortcuts, offered through the window as a key press is:
// copying the picture (with its settings) and the prompt, Escape as close or cancel, and
// Left/Right through the history.

#include "library/store/PictureSettings.h"
#include "platform/views/KeyChord.h"

#include "tests/results/ResultsFixture.h"

namespace qm::test {
namespace {

class ResultShortcutsTest : public ResultsTest {
protected:
    bool press(const char* chord)
    {
        bool taken = window->dispatchKeyCommand(keyChord(chord));
        window->prepareFrame();
        return taken;
    }

    // A generation answered and settled (the un-blur and the tools' slide are over).
    std::shared_ptr<OpenSingleResult> generated(const std::string& prompt)
    {
        auto result = startGeneration(prompt);
        waitForAnswers();
        step(0.1 + 17 * OpenSingleResult::kUnblurInterval + OpenSingleResult::kSettleDuration);
        return result;
    }

    std::optional<PictureSettings> copiedSettings() const
    {
        auto png = fakes.pasteboard->image();
        if (!png)
            return std::nullopt;
        return pictureSettings(std::span<const uint8_t>(*png));
    }
};

TEST_F(ResultShortcutsTest, WhileGeneratingNothingIsCopiedAndEscapeWaitsForTheCancelButton)
{
    holdAnswers = true;
    auto result = startGeneration("a quiet harbour");
    ASSERT_TRUE(loop().runUntil([&] { return server.requestCount() >= 1; }, kNetLimit));
    fakes.pasteboard->setString("before");

    EXPECT_TRUE(press("Ctrl+C"));
    EXPECT_TRUE(press("Ctrl+Shift+C"));
    EXPECT_EQ(fakes.pasteboard->string(), "before");
    EXPECT_TRUE(toasts(*result->view()).empty());

    // The cancel button is not there yet: Escape does nothing.
    EXPECT_TRUE(press("Escape"));
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), result.get());
    EXPECT_FALSE(result->isFlickerOff());

    step(OpenSingleResult::CANCEL_DELAY + OpenSingleResult::kCancelFade);
    EXPECT_TRUE(press("Escape"));
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), host.get());
    // Its late answer belongs to a run that is over.
    gate.open();
    waitForAnswers();
    step(1.0);
    EXPECT_TRUE(shared().images.empty());
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(ResultShortcutsTest, AGeneratedPictureIsCopiedAsPngWithItsRequestThenThePromptThenEscapeCloses)
{
    auto result = generated("a lantern in fog");

    EXPECT_TRUE(press("Ctrl+C"));
    auto png = fakes.pasteboard->image();
    ASSERT_TRUE(png);
    EXPECT_EQ(sniffImageFormat(*png), ImageFormat::png);
    auto copied = Picture::decode(*png, 1.0);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size(), (Size{512, 512}));
    auto settings = copiedSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->info.string("prompt"), result->datas().string("prompt"));
    EXPECT_EQ(settings->info.integer("seed"), result->datas().integer("seed"));
    EXPECT_EQ(settings->info.integer("num_inference_steps"), 30);
    EXPECT_EQ(toasts(*result->view()).back(), "Copied to clipboard!");

    EXPECT_TRUE(press("Ctrl+Shift+C"));
    EXPECT_EQ(fakes.pasteboard->string(), "a lantern in fog");
    EXPECT_FALSE(fakes.pasteboard->image());

    // Left and Right are for history pictures only.
    EXPECT_FALSE(press("Left"));
    EXPECT_FALSE(press("Right"));

    EXPECT_TRUE(press("Escape"));
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), host.get());
    EXPECT_TRUE(shared().id.empty()) << "closed through close()";
}

TEST_F(ResultShortcutsTest, EscapeClosesTheSaveChoiceFirstAndTheScreenSecond)
{
    auto result = generated("a paper boat");
    tap(*result->layout()->saveB);
    step(ViewController::kPresentDuration + 0.01);
    ASSERT_NE(shownAlert(), nullptr);
    // The alert is over the screen: a copy is not the screen's to make.
    EXPECT_FALSE(press("Ctrl+C"));
    EXPECT_FALSE(fakes.pasteboard->image());

    EXPECT_TRUE(press("Escape"));
    step(ViewController::kDismissDuration + 0.05);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(nav->topViewController(), result.get());
    EXPECT_TRUE(fakes.shareSheet->shared.empty()) << "the choice was cancelled";

    press("Escape");
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), host.get());
}

// Four kept pictures, opened as the history grid opens them (newest first in the grid).
class HistoryStepTest : public ResultShortcutsTest {
protected:
    static std::string idOf(int n) { return "170000000" + std::to_string(n) + ".000001"; }

    void SetUp() override
    {
        ResultShortcutsTest::SetUp();
        for (int n = 1; n <= 4; ++n)
            keep(n);
    }

    void keep(int n)
    {
        auto kept = std::make_shared<DiscoverValue::Value>();
        kept->setPrompt("record " + std::to_string(n));
        kept->seedNumber = 1000 + n;
        kept->step = 20 + n;
        kept->imageSize.first->indexSelect = n; // 320, 384, 448, 512
        model.discover->historyInfo.insert(idOf(n), {edgePicture(256 + 64 * n, 256), kept});
    }

    // Opened, and (with `land`) the fly-in over.
    std::shared_ptr<OpenSingleResult> openKept(int n, bool land = true)
    {
        const auto* record = model.discover->historyInfo.find(idOf(n));
        auto value = std::make_shared<OpenImageValue>();
        value->id = idOf(n);
        value->images = {record->image};
        value->frame = {16, 400, 120, 100};
        value->keywords = record->value->prompt();
        value->isAnimate = true;
        settings().isQuick = false;
        model.openImageValue = value;
        auto shown = std::dynamic_pointer_cast<OpenSingleResult>(
            openResult(*host, true, ResultAnimation::unlessFlyIn, false, false));
        step(land ? Opener::kFlyDuration + 0.05 : 0.01);
        return shown;
    }

    // The record the screen shows: its id, and the prompt, info line and settings all of it.
    void expectShows(const OpenSingleResult& result, int n)
    {
        SCOPED_TRACE("record " + std::to_string(n));
        const auto* record = model.discover->historyInfo.find(idOf(n));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(shared().id, idOf(n));
        EXPECT_EQ(result.layout()->keywordsText->text(), "record " + std::to_string(n));
        EXPECT_EQ(result.layout()->imageSizeText->text(), pictureSizeText(record->image));
        EXPECT_EQ(result.layout()->dataText->text(), *encodedSizeText(record->image));
        EXPECT_TRUE(result.imageView().image().isSameAs(record->image));
        EXPECT_EQ(settings().seedNumber, 1000 + n);
        EXPECT_EQ(settings().prompt(), "record " + std::to_string(n));
        EXPECT_EQ(result.datas().integer("num_inference_steps"), 20 + n);
    }

    NavigationController* resultStack() const { return dynamic_cast<NavigationController*>(nav->presentedViewController()); }
};

TEST_F(HistoryStepTest, LeftAndRightFollowTheGridAndStopAtItsEnds)
{
    auto result = openKept(3, false);
    ASSERT_TRUE(result);
    EXPECT_TRUE(press("Right"));
    EXPECT_EQ(shared().id, idOf(3)) << "not while the picture flies in";
    step(Opener::kFlyDuration + 0.05);
    // The grid: 4 3 2 1. Right is the next card (older), Left the one before (newer).
    struct Move {
        const char* key;
        int shows;
    };
    const Move moves[] = {{"Right", 2}, {"Right", 1}, {"Right", 1}, {"Left", 2},
                          {"Left", 3},  {"Left", 4},  {"Left", 4},  {"Right", 3}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.key);
        EXPECT_TRUE(press(m.key));
        expectShows(*result, m.shows);
        EXPECT_EQ(resultStack()->viewControllers().size(), 1u);
    }
    EXPECT_EQ(resultsMade, 1) << "one result screen throughout";

    // A copy carries the settings of the record now shown.
    press("Ctrl+C");
    auto copied = copiedSettings();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->info.integer("seed"), 1003);
    EXPECT_EQ(copied->info.string("prompt"), "record 3");

    // Closing after a step shrinks the picture away and resets what the next viewer opens.
    press("Escape");
    step(Opener::kFlyDuration + Opener::kDismissDelay + 0.1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_TRUE(shared().id.empty());
}

TEST_F(HistoryStepTest, DeletedNeighboursAreSkippedAndADeletedRecordStillHasItsPlace)
{
    auto result = openKept(3);
    ASSERT_TRUE(result);
    model.discover->historyInfo.remove(idOf(2));
    model.discover->historyInfo.remove(idOf(4));
    press("Left");
    expectShows(*result, 3); // nothing newer is left
    press("Right");
    expectShows(*result, 1);

    // The record shown goes: its neighbours are still found from where it was.
    keep(2);
    press("Left");
    expectShows(*result, 2);
    model.discover->historyInfo.remove(idOf(2));
    press("Left");
    expectShows(*result, 3);
    model.discover->historyInfo.remove(idOf(3));
    press("Right");
    expectShows(*result, 1);
}

TEST_F(HistoryStepTest, AKeptPictureCopiedWithStrippingOnCarriesNoSettings)
{
    auto result = openKept(2);
    ASSERT_TRUE(result);
    press("Ctrl+C");
    ASSERT_TRUE(copiedSettings());

    // The same picture in a viewer made with strip_metadata on.
    press("Escape");
    step(Opener::kFlyDuration + Opener::kDismissDelay + 0.1);
    ViewerContext stripping = context();
    stripping.stripMetadata = true;
    Storyboard::registerScreen(std::string(screens::resultNavi.storyboard), std::string(screens::resultNavi.identifier),
                               [this, stripping] {
                                   auto container = std::make_shared<NavigationController>(
                                       std::make_shared<OpenSingleResult>(stripping, client, store, Artwork::shared()));
                                   container->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
                                   return container;
                               });
    result = openKept(2);
    ASSERT_TRUE(result);
    fakes.pasteboard->clear();
    press("Ctrl+C");
    auto png = fakes.pasteboard->image();
    ASSERT_TRUE(png);
    EXPECT_TRUE(readPictureMetadata(*png).empty());
    EXPECT_TRUE(Picture::decode(*png, 1.0));
}

} // namespace
} // namespace qm::test
