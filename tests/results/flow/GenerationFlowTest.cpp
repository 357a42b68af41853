/*
 * Tests the generation result screen end to end against ResultsTest's fake service, advancing
 * animation time by hand with step. A generation shows looping blurred frames while its request is
 * held, then sixteen unblur frames, and then tools slide in. The tests cover cancelling, failure
 * alerts, reopening a kept history record, keeping, adjusting, editing and the onboarding run.
 * holdAnswers and gate hold the service's answer until a test opens it. HistoryRunTest seeds one
 * history record under a fixed id, and openKept opens it the way the history grid does.
 */
#include "tests/results/ResultsFixture.h"

#include <cstdio>

namespace qm::test {
namespace {

Picture flickerFrame(const char* prefix, int number)
{
    // The artwork name is the prefix plus the number in two digits, so prefix "BlurIM" with 3
    // gives "BlurIM03". snprintf truncates anything past 15 characters.
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", prefix, number);
    return Artwork::shared().named(name);
}

bool isFlickerFrame(const Picture& picture)
{
    // The BlurIM frames 1 through kFlickerFrames are checked, so the unblur loop below can skip
    // leftover waiting frames.
    for (int i = 1; i <= OpenSingleResult::kFlickerFrames; ++i)
        if (picture.isSameAs(flickerFrame("BlurIM", i)))
            return true;
    return false;
}

using GenerationFlowTest = ResultsTest;

TEST_F(GenerationFlowTest, AGenerationFlickersUntilItsAnswerThenUnblursInSixteenSteps)
{
    // holdAnswers keeps the service from answering until gate is opened, so the waiting animation
    // can be stepped through.
    holdAnswers = true;
    auto result = startGeneration();
    ASSERT_TRUE(result);
    EXPECT_EQ(nav->topViewController(), result.get());
    EXPECT_TRUE(loop().runUntil([&] { return server.requestCount() == 1; }, kNetLimit))
        << "the generation starts when the screen shows";
    // The screen prepares 15 frames for the waiting animation.
    ASSERT_EQ(result->flickerImages().size(), 15u);

    // Every 0.1 s the next prepared frame, in order, round and round, with its backdrop.
    for (int i = 0; i < 18; ++i) {
        // Eighteen steps cover one full round and then wrap: step 15 shows frame 1 again.
        int number = i % 15 + 1;
        EXPECT_TRUE(result->imageView().image().isSameAs(flickerFrame("BlurIM", number))) << "step " << i;
        EXPECT_TRUE(result->backImageView().image().isSameAs(flickerFrame("BlurBG", number))) << "step " << i;
        step(OpenSingleResult::kFlickerInterval);
    }
    // While waiting, the bottom tools' target margin places them below the view.
    EXPECT_EQ(result->resultLayout()->bottomToolMargin.target(),
              result->view()->bounds().height() - result->resultLayout()->restingBottomPanelTop())
        << "the tools wait off screen";

    gate.open();
    waitForAnswers();
    ASSERT_EQ(shared().images.size(), 1u);
    const Picture answered = *shared().images.front();
    EXPECT_EQ(answered.size(), (Size{512, 512}));
    // The stamp the screen made for this generation becomes the shared id.
    EXPECT_EQ(shared().id, result->generationStamp()) << "a fresh picture takes its generation's stamp";

    // The flicker stops at its next step; then 16 blurred frames, sharper each time, and
    // the picture itself.
    std::vector<Picture> blurred;
    bool sharp = false;
    // Up to 40 intervals are stepped until the answered picture shows. Leftover waiting frames and
    // repeats of the previous frame are skipped, so each blurred frame is counted once.
    for (int i = 0; i < 40 && !sharp; ++i) {
        step(OpenSingleResult::kUnblurInterval);
        const Picture& shown = result->imageView().image();
        if (shown.isSameAs(answered))
            sharp = true;
        else if (!isFlickerFrame(shown) && (blurred.empty() || !blurred.back().isSameAs(shown)))
            blurred.push_back(shown);
    }
    EXPECT_TRUE(sharp);
    ASSERT_EQ(blurred.size(), 16u);
    // Just left of the dark/light edge: the wide blur mixes in the light half, the last none.
    auto nearEdge = [](const Picture& p) { return int(p.pixel(240, 256).r); };
    // The first blurred frame must be more than 40 brighter in red at (240, 256) than the last.
    // Later frames may rise by at most 2, which allows rounding.
    EXPECT_GT(nearEdge(blurred.front()), nearEdge(blurred.back()) + 40);
    for (size_t i = 1; i < blurred.size(); ++i)
        EXPECT_LE(nearEdge(blurred[i]), nearEdge(blurred[i - 1]) + 2) << "frame " << i;
    EXPECT_EQ(nearEdge(blurred.back()), nearEdge(answered)) << "radius 0 only rounds the corners";
    EXPECT_TRUE(result->backImageView().image().isSameAs(answered));

    // The tools slide in, the cancel button stays away, the info is the picture's.
    step(OpenSingleResult::kSettleDuration);
    // After the settle duration the bottom tools are at rest and the top margin is 0. Edit shows,
    // cancel stays hidden, and the labels describe the answered picture.
    auto* layout = result->resultLayout();
    EXPECT_EQ(layout->bottomToolMargin.value(), OpenSingleResultLayout::kBottomRest);
    EXPECT_EQ(layout->topToolMargin.value(), 0);
    EXPECT_EQ(layout->editB->alpha(), 1);
    EXPECT_EQ(layout->cancelB->alpha(), 0);
    EXPECT_EQ(layout->imageSizeText->text(), "512x512");
    EXPECT_EQ(layout->keywordsText->text(), "a lighthouse at dusk");
    EXPECT_EQ(result->datas().string("prompt"), "a lighthouse at dusk");
}

TEST_F(GenerationFlowTest, CancelComesAfterItsDelayAndALateAnswerChangesNothing)
{
    holdAnswers = true;
    auto result = startGeneration("a quiet harbour");
    auto* layout = result->resultLayout();
    // Half a second before CANCEL_DELAY the cancel button is still hidden. After the delay plus
    // its fade it is fully shown.
    step(OpenSingleResult::CANCEL_DELAY - 0.5);
    EXPECT_EQ(layout->cancelB->alpha(), 0);
    step(0.5 + OpenSingleResult::kCancelFade + 0.05);
    EXPECT_EQ(layout->cancelB->alpha(), 1);
    // The request travels in real time: cancel once the service holds it, so its late
    // answer is the one that comes back.
    ASSERT_TRUE(loop().runUntil([&] { return server.requestCount() >= 1; }, kNetLimit));

    // Cancel pops back to the host. Notification recording starts only after that, to catch
    // anything the late answer causes.
    tap(*layout->cancelB);
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), host.get());
    const auto openValue = model.openImageValue;
    NotificationCenter::defaultCenter().startRecording();

    // The service answers after all, with a picture; the screen is still alive.
    gate.open();
    // The late picture raises no alert and causes no navigation. It leaves openImageValue as the
    // same pointer, stores no images, id or history, and posts no notifications.
    waitForAnswers();
    step(1.0);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(nav->topViewController(), host.get());
    EXPECT_EQ(model.openImageValue, openValue);
    EXPECT_TRUE(shared().images.empty());
    EXPECT_TRUE(shared().id.empty());
    EXPECT_EQ(settings().prompt(), "a quiet harbour");
    EXPECT_TRUE(model.discover->historyInfo.empty());
    EXPECT_TRUE(NotificationCenter::defaultCenter().takeRecordedNames().empty());
}

TEST_F(GenerationFlowTest, AnswersWithoutAPictureShowTheirAlert)
{
    const std::string nsfw = "The result image contains NSFW content. Please try again or edit your prompt.";
    // Each case pairs a status, a body and the again flag with the expected message and buttons.
    // 403 means NSFW, 200 without a picture means no connection, and other failures mean unknown.
    // Again runs offer Cancel in place of Edit Prompt or OK.
    struct Case {
        int status;
        std::string body;
        bool again;
        std::string message;
        std::vector<std::string> actions;
    } cases[] = {
        {403, R"({"error":"refused"})", false, nsfw, {"Try again", "Edit Prompt"}},
        {200, "<html>not a picture</html>", false, "No internet connection.", {"Try again", "OK"}},
        {500, "", false, "Unknown Error", {"OK"}},
        {403, "", true, nsfw, {"Try again", "Cancel"}},
        {200, "", true, "No internet connection.", {"Try again", "Cancel"}},
        {502, "", true, "Unknown Error", {"Cancel"}},
    };
    // The server's request count runs across all cases, so each case waits for one more answer
    // than the last.
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.again ? " again" : ""));
        answerWith(c.status, c.body);
        prepareGeneration("a storm over the sea");
        // The result is opened directly without animation, with c.again chosen per case.
        auto shown = openResult(*host, false, ResultAnimation::none, c.again, false);
        window->prepareFrame();
        waitForAnswers(++requests);
        step(ViewController::kPresentDuration + 0.01);
        AlertController* alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Error");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(actionTitles(*alert), c.actions);
        // Only the action titled Cancel uses the cancel style.
        for (const auto& a : alert->actions())
            EXPECT_EQ(a->style() == AlertAction::Style::Cancel, a->title() == "Cancel") << a->title();
        // The alert is closed and the stack reset to the host, so the next case starts clean.
        alert->dismiss(false);
        nav->setViewControllers({host}, false);
        window->prepareFrame();
    }
}

TEST_F(GenerationFlowTest, EditPromptGoesBackToThePromptScreen)
{
    answerWith(403, "");
    auto result = startGeneration();
    waitForAnswers();
    // Edit Prompt pops back to the prompt screen and clears isGen.
    ASSERT_TRUE(choose("Edit Prompt"));
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), host.get());
    EXPECT_FALSE(shared().isGen);
}

TEST_F(GenerationFlowTest, AnUnknownErrorWithAdvancedOpenFromAResultReopensIt)
{
    answerWith(500, "");
    auto result = startGeneration();
    // The advanced flag is set while the request is out, before the unknown-error alert's OK is
    // chosen.
    setAdvancedFromResult(true);
    waitForAnswers();
    // The log is cleared so only what OK presents is recorded.
    log->clear();
    ASSERT_TRUE(choose("OK"));
    step(ViewController::kPresentDuration + 0.05);
    EXPECT_NE(dynamic_cast<LoggingController*>(nav->presentedViewController()), nullptr);
    EXPECT_EQ(static_cast<LoggingController*>(nav->presentedViewController())->name(), "advanced");
}

// A kept picture opened from the history, as the history grid opens it.
class HistoryRunTest : public ResultsTest {
protected:
    // Fixed history id; the same record is looked up again after keeping.
    static constexpr const char* kId = "1700000000.000001";

    void SetUp() override
    {
        ResultsTest::SetUp();
        // The kept record holds settings that all differ from the shared defaults, so each restore
        // can be seen. Sizes are stored as list indices, not points.
        auto kept = std::make_shared<DiscoverValue::Value>();
        kept->setPrompt("a red fox in snow");
        kept->step = 42;
        kept->promptStrength = 11;
        kept->seedNumber = 123456;
        kept->sampling = "ddim";
        kept->imageStrength = 0.25;
        kept->imageSize.first->indexSelect = 2;  // 384
        kept->imageSize.second->indexSelect = 1; // 320
        // 384x320 matches the record's chosen size indices.
        keptPicture = edgePicture(384, 320);
        model.discover->historyInfo.insert(kId, {keptPicture, kept});
    }

    std::shared_ptr<OpenSingleResult> openKept()
    {
        auto value = std::make_shared<OpenImageValue>();
        value->id = kId;
        value->images = {keptPicture};
        // The card's rectangle in the history grid, where the fly-in starts and the fly-back ends.
        value->frame = {16, 400, 120, 100};
        value->keywords = "a red fox in snow";
        value->isAnimate = true;
        // isQuick is cleared here, so closing must be seen to restore it.
        settings().isQuick = false;
        model.openImageValue = value;
        // The result opens in a presented navigation stack, returned by resultStack, with the
        // fly-in animation.
        auto shown = std::dynamic_pointer_cast<OpenSingleResult>(openResult(*host, true, ResultAnimation::unlessFlyIn, false, false));
        // Stepping past the fly duration leaves the screen fully shown.
        step(Opener::kFlyDuration + 0.05);
        return shown;
    }

    // The presented navigation stack is looked up through dynamic_cast, so resultStack is nullptr
    // once the viewer is gone. topResult is then nullptr as well.
    NavigationController* resultStack() const { return dynamic_cast<NavigationController*>(nav->presentedViewController()); }
    OpenSingleResult* topResult() const
    {
        auto* stack = resultStack();
        return stack ? dynamic_cast<OpenSingleResult*>(stack->topViewController()) : nullptr;
    }

    Picture keptPicture;
};

TEST_F(HistoryRunTest, OpeningRestoresEveryKeptSettingAndClosingResetsWhatTheNextViewerOpens)
{
    // Differing shared settings and an input picture are set first, so the restore must overwrite
    // or clear each one.
    settings().setPrompt("something else");
    settings().step = 20;
    settings().imageInput = edgePicture(10, 10);
    NotificationCenter::defaultCenter().startRecording();
    auto result = openKept();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isHistory);
    EXPECT_EQ(resultStack()->viewControllers().size(), 1u);

    EXPECT_EQ(settings().prompt(), "a red fox in snow");
    EXPECT_EQ(settings().step, 42);
    EXPECT_EQ(settings().promptStrength, 11);
    EXPECT_EQ(settings().seedNumber, 123456);
    EXPECT_EQ(settings().sampling, "ddim");
    EXPECT_EQ(settings().selectedWidth(), 384);
    EXPECT_EQ(settings().selectedHeight(), 320);
    EXPECT_DOUBLE_EQ(settings().imageStrength, 0.25);
    EXPECT_FALSE(settings().imageInput) << "the record had no input picture";
    auto names = NotificationCenter::defaultCenter().takeRecordedNames();
    // Restoring the prompt posts "discover.prompt.change" among the recorded notifications.
    EXPECT_NE(std::find(names.begin(), names.end(), "discover.prompt.change"), names.end());

    auto* layout = result->resultLayout();
    EXPECT_EQ(layout->imageSizeText->text(), "384x320");
    EXPECT_EQ(layout->dataText->text(), *encodedSizeText(keptPicture));
    EXPECT_EQ(layout->keywordsText->text(), "a red fox in snow");
    EXPECT_EQ(result->datas().integer("num_inference_steps"), 42);
    EXPECT_EQ(result->imageView().alpha(), 1) << "the fly-in has ended";

    // Fitted into the preview, centred; the fly-in started on the card's rectangle.
    Rect area = layout->previewView->bounds();
    Rect fitted = result->scroll().frame();
    // The picture is fitted by aspect 1.2: width is the smaller of the area width and 1.2 times
    // its height. A 390 by 500 area gives min(390, 600) = 390.
    EXPECT_NEAR(fitted.width(), std::min(area.width(), area.height() * 384 / 320), 0.01);
    EXPECT_NEAR(fitted.width() / fitted.height(), 384.0 / 320, 0.01);
    EXPECT_NEAR(fitted.midX(), area.midX(), 0.01);
    EXPECT_NEAR(fitted.midY(), area.midY(), 0.01);

    // Close: the picture flies back to the card, then the viewer goes.
    tap(*layout->closeB);
    // The previous image's rectangle is captured right after the close tap, before time moves, and
    // must sit at the card's origin (16, 400).
    Rect back = result->previousImage().convert(result->previousImage().bounds(), nullptr);
    step(Opener::kFlyDuration + 0.01);
    EXPECT_NEAR(back.x(), 16, 0.5);
    EXPECT_NEAR(back.y(), 400, 0.5);
    EXPECT_NE(nav->presentedViewController(), nullptr);
    // The viewer stays through the fly-back and goes only after the extra dismiss delay.
    step(Opener::kDismissDelay + 0.05);
    EXPECT_EQ(nav->presentedViewController(), nullptr);

    // Closing resets the shared value for the next viewer but keeps the keywords, and restores
    // isQuick.
    EXPECT_TRUE(shared().isAnimate);
    EXPECT_FALSE(shared().isGen);
    EXPECT_TRUE(shared().images.empty());
    EXPECT_TRUE(shared().id.empty());
    EXPECT_EQ(shared().keywords, "a red fox in snow");
    EXPECT_FALSE(settings().imageInput);
    EXPECT_TRUE(settings().isQuick);
}

TEST_F(HistoryRunTest, AgainAndTryAgainKeepTheIdSoKeepingReplacesTheRecord)
{
    auto kept = openKept();
    ASSERT_TRUE(kept);

    // Again on the root of its stack: exactly one result screen is left, the new run.
    answerWith(403, "");
    // Again on the stack's root replaces the screen with a new again-run, so the stack still holds
    // one. It keeps the record's 384x320 size.
    tap(*kept->resultLayout()->againB);
    ASSERT_EQ(resultStack()->viewControllers().size(), 1u);
    OpenSingleResult* again = topResult();
    ASSERT_NE(again, kept.get());
    EXPECT_TRUE(again->isAgain);
    EXPECT_TRUE(shared().isGen);
    EXPECT_EQ(shared().imageSize, (Size{384, 320}));
    waitForAnswers();

    // Try again: another new screen in its place, still an again-run.
    ASSERT_NE(shownAlert(), nullptr);
    // A failed again-run offers Try again and Cancel.
    EXPECT_EQ(actionTitles(*shownAlert()), (std::vector<std::string>{"Try again", "Cancel"}));
    answerWith(200, jpegOf(edgePicture(384, 320)));
    // Try again replaces the failed screen in turn; the new answer is a fresh 384x320 picture.
    ASSERT_TRUE(choose("Try again"));
    ASSERT_EQ(resultStack()->viewControllers().size(), 1u);
    OpenSingleResult* retried = topResult();
    EXPECT_NE(retried, again);
    EXPECT_TRUE(retried->isAgain);
    // Two answers in all: the failed one and the retry.
    waitForAnswers(2);
    step(1.0);
    // The id survives both runs, so keeping writes over the record under kId.
    EXPECT_EQ(shared().id, kId);
    ASSERT_FALSE(shared().images.empty());
    Picture fresh = *shared().images.front();
    EXPECT_FALSE(fresh.isSameAs(keptPicture));

    // Keep: the record under the same id now holds the new picture; the screen closes.
    NotificationCenter::defaultCenter().startRecording();
    tap(*retried->resultLayout()->keepB);
    // The history still holds one record, now with the fresh picture. "history.update" is posted
    // and "saveToArts" comes last.
    ASSERT_EQ(model.discover->historyInfo.size(), 1u);
    ASSERT_NE(model.discover->historyInfo.find(kId), nullptr);
    EXPECT_TRUE(model.discover->historyInfo.find(kId)->image.isSameAs(fresh));
    auto names = NotificationCenter::defaultCenter().takeRecordedNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "history.update"), names.end());
    EXPECT_EQ(names.back(), "saveToArts");
    EXPECT_TRUE(shared().id.empty()) << "closing forgets the id";
}

TEST_F(HistoryRunTest, CancellingAFailedAgainRunBringsThePictureBack)
{
    auto kept = openKept();
    // The again-run fails with an unknown error and its Cancel is chosen.
    answerWith(500, "");
    tap(*kept->resultLayout()->againB);
    OpenSingleResult* again = topResult();
    waitForAnswers();
    ASSERT_TRUE(choose("Cancel"));
    // 0.1 s covers a waiting-frame step. The 17 unblur intervals cover 16 blurred frames plus the
    // sharp picture, and then the tools settle.
    step(0.1 + 17 * OpenSingleResult::kUnblurInterval + OpenSingleResult::kSettleDuration);
    EXPECT_TRUE(again->imageView().image().isSameAs(keptPicture));
    EXPECT_EQ(shared().id, kId);
    EXPECT_EQ(again->resultLayout()->bottomToolMargin.value(), OpenSingleResultLayout::kBottomRest);
    // Cancelling brings back the kept picture and id, and the screen stays on top.
    EXPECT_EQ(topResult(), again) << "the screen stays";
}

TEST_F(GenerationFlowTest, KeepingStoresTheResultUnderItsStampAndGoesBack)
{
    auto result = startGeneration("a lantern in fog");
    waitForAnswers();
    step(0.1 + 17 * OpenSingleResult::kUnblurInterval + OpenSingleResult::kSettleDuration);
    std::string stamp = result->generationStamp();
    ASSERT_FALSE(stamp.empty());
    // The stamp contains a '.', as the fixed history id does.
    EXPECT_NE(stamp.find('.'), std::string::npos);

    NotificationCenter::defaultCenter().startRecording();
    tap(*result->resultLayout()->keepB);
    // The record is stored under the stamp with the prompt and the quick run's 30 steps. The
    // stored defaults list holds one entry.
    const auto* record = model.discover->historyInfo.find(stamp);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value->prompt(), "a lantern in fog");
    EXPECT_EQ(record->value->step, 30) << "the quick run's steps";
    EXPECT_EQ(defaults.listValue(HistoryStore::kDefaultsKey)->size(), 1u);
    auto names = NotificationCenter::defaultCenter().takeRecordedNames();
    EXPECT_EQ(names.back(), "saveToArts");
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), host.get());
}

TEST_F(GenerationFlowTest, AKeepThatCannotReachTheDiskSaysSoAndLeavesThePicture)
{
    auto result = startGeneration();
    waitForAnswers();
    step(0.1 + 17 * OpenSingleResult::kUnblurInterval + OpenSingleResult::kSettleDuration);
    // Every defaults write now fails, so the keep cannot be stored.
    defaults.setWriter([](const std::filesystem::path&, std::string_view) { return Status(Error{"disk full"}); });
    NotificationCenter::defaultCenter().startRecording();
    tap(*result->resultLayout()->keepB);
    // The failure shows a toast and the screen stays. The id is kept and "saveToArts" is not
    // posted.
    EXPECT_EQ(toasts(*result->view()), std::vector<std::string>{"Could not save to history"});
    step(NavigationController::kTransitionDuration + 0.05);
    EXPECT_EQ(nav->topViewController(), result.get());
    EXPECT_FALSE(shared().id.empty());
    auto names = NotificationCenter::defaultCenter().takeRecordedNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "saveToArts"), names.end());
}

TEST_F(GenerationFlowTest, AdjustOpensTheAdvancedSettingsAndItsApplyRunsAgain)
{
    auto result = startGeneration();
    waitForAnswers();
    step(0.1 + 17 * OpenSingleResult::kUnblurInterval + OpenSingleResult::kSettleDuration);
    // Adjust presents the advanced screen and sets the flag that it came from a result.
    tap(*result->resultLayout()->adjustB);
    step(ViewController::kPresentDuration + 0.05);
    EXPECT_TRUE(advancedFromResult());
    auto* advanced = dynamic_cast<LoggingController*>(nav->presentedViewController());
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->name(), "advanced");

    // The advanced screen's Apply from a result: it goes, and the result runs again.
    prepareGeneration("a lantern in fog, at night");
    // Dismissing the advanced screen and posting applyGenerate puts a new non-again result in
    // place of the old one. The stack stays at two screens, the host and the new result.
    advanced->dismiss(false);
    notes::post(notes::applyGenerate);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    auto* next = dynamic_cast<OpenSingleResult*>(nav->topViewController());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, result.get());
    EXPECT_FALSE(next->isAgain);
    waitForAnswers(2);
    // Once the new run's answer arrives, the advanced flag is cleared.
    EXPECT_FALSE(advancedFromResult()) << "the answer clears it";
}

TEST_F(GenerationFlowTest, EditOpensWithTheShownPictureAndItsDoneShowsTheEditedOne)
{
    auto result = startGeneration();
    waitForAnswers();
    step(0.1 + 17 * OpenSingleResult::kUnblurInterval + OpenSingleResult::kSettleDuration);
    // Edit hands the shown picture and its rectangle, in the result view's coordinates, to the
    // edit screen through openEditValue.
    tap(*result->resultLayout()->editB);
    step(ViewController::kPresentDuration + 0.05);
    ASSERT_NE(dynamic_cast<LoggingController*>(nav->presentedViewController()), nullptr);
    ASSERT_TRUE(model.openEditValue->image);
    EXPECT_TRUE(model.openEditValue->image->isSameAs(*shared().images.front()));
    Rect shown = result->imageView().convert(result->imageView().bounds(), result->view().get());
    EXPECT_EQ(model.openEditValue->frame, shown);

    // The edit screen puts its result into the shared value and says it is done.
    Picture upscaled = edgePicture(1024, 1024);
    // This plays the edit screen's part: the new picture goes into the shared images, then
    // editDone is posted. The result then shows 1024x1024.
    shared().images = {upscaled};
    notes::post(notes::editDone);
    EXPECT_TRUE(result->imageView().image().isSameAs(upscaled));
    EXPECT_EQ(result->resultLayout()->imageSizeText->text(), "1024x1024");
}

TEST_F(GenerationFlowTest, TheOnboardingRunHasNoCancelAndItsDoneEndsTheOnboarding)
{
    auto page = std::make_shared<LoggingController>("onboarding2", log);
    auto onboarding = std::make_shared<OnboardingNavigationViewController>(page, defaults);
    // The onboarding controller is presented over the host with a logging page as its root.
    host->present(onboarding, false);
    holdAnswers = true;
    prepareGeneration("my first picture");
    // The onboarding result is pushed onto that controller at once.
    auto shown = std::dynamic_pointer_cast<OpenSingleResult>(openOnboardingResult(*page));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isOnboarding);
    EXPECT_EQ(onboarding->topViewController(), shown.get()) << "pushed at once";
    // Even a second past CANCEL_DELAY the onboarding run shows no cancel. It uses the bottom tool
    // stack, not the tool bar.
    step(OpenSingleResult::CANCEL_DELAY + 1);
    EXPECT_EQ(shown->resultLayout()->cancelB->alpha(), 0);
    EXPECT_FALSE(shown->resultLayout()->bottomToolStack->isHidden());
    EXPECT_TRUE(shown->resultLayout()->bottomToolBar->isHidden());

    gate.open();
    waitForAnswers();
    step(0.1 + 17 * OpenSingleResult::kUnblurInterval + OpenSingleResult::kSettleDuration);
    // Finish dismisses the onboarding and records didOnboard in the defaults.
    tap(*shown->resultLayout()->finishB);
    step(ViewController::kDismissDuration + 0.05);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_TRUE(keys::read(keys::didOnboard, defaults));
}

} // namespace
} // namespace qm::test
