/*
 * Runs the result screen's generation flow. On the first appearance of a value to be generated, it
 * loops a flicker of prepared frames, asks the live settings to generate through the client, and
 * on the answer either shows the picture, sharpening it from a blur, or raises an error alert.
 * Every client callback, timer, notification and button handler holds only a weak pointer and
 * checks it again, and generation_ lets the late answer of a cancelled run be ignored.
 * isFlickerOff_ is the shared switch: finish sets it, and the next flicker step then hands over to
 * the un-blur. datas_ follows the settings of the picture shown and feeds both its metadata and
 * the record that Keep saves; in history mode no run starts, a record's settings are restored and
 * Left and Right step through neighbouring records.
 */
#include "results/flow/OpenSingleResult.h"

#include "app/Notifications.h"
#include "app/OnboardingNavigationViewController.h"
#include "app/Screens.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "library/store/PictureSettings.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/AlertController.h"
#include "platform/views/KeyChord.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "results/edit/Edit.h"
#include "results/flow/OpenSingleResultLayout.h"
#include "results/flow/ResultOpener.h"
#include "results/info/Shortcuts.h"
#include "results/rating/UX.h"
#include "service/StableDiffusion.h"
#include "service/WallTime.h"
#include "ui/menus/AlertView.h"
#include "ui/styled/TapHighlight.h"

#include <cstdio>

namespace qm {
namespace {

// Builds an artwork name from a prefix and a zero-padded two-digit number, so frameName("BlurIM",
// 3) gives "BlurIM03"; snprintf cuts anything past 15 characters.
std::string frameName(const char* prefix, int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", prefix, number);
    return name;
}

// Six decimals of the current time since 1970; the text becomes the id of a fresh picture whose
// value has none yet.
std::string stampNow()
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", secondsSince1970());
    return text;
}

} // namespace

// Only references to the client, history and artwork are kept, so they must outlive the screen;
// the back image view is created here so viewDidLoad and flicker can use it before it joins the
// backdrop.
OpenSingleResult::OpenSingleResult(ViewerContext context, StableDiffusion& client, HistoryStore& history,
                                   Artwork& artwork)
    : Opener(std::move(context)),
      client_(client),
      history_(history),
      artwork_(artwork),
      backImageView_(std::make_shared<ImageView>())
{
}

OpenSingleResult::~OpenSingleResult() = default;

// The base opener builds this layout, which is why resultLayout may downcast it unchecked.
std::shared_ptr<OpenerLayout> OpenSingleResult::makeLayout() { return std::make_shared<OpenSingleResultLayout>(); }

OpenSingleResultLayout* OpenSingleResult::resultLayout() const { return static_cast<OpenSingleResultLayout*>(layout()); }

// The screen must already be owned by a shared_ptr; otherwise shared_from_this throws
// std::bad_weak_ptr.
std::weak_ptr<OpenSingleResult> OpenSingleResult::weakSelf()
{
    return std::static_pointer_cast<OpenSingleResult>(shared_from_this());
}

void OpenSingleResult::viewDidLoad()
{
    // The base class runs first so that layout() exists below.
    Opener::viewDidLoad();
    OpenSingleResultLayout& layout = *resultLayout();
    // Frames missing from the artwork are skipped, so the two lists may differ in length or be
    // empty; flicker checks each one separately.
    for (int i = 1; i <= kFlickerFrames; ++i) {
        if (Picture frame = artwork_.named(frameName("BlurIM", i)); !frame.isEmpty())
            flickerImages_.push_back(std::move(frame));
        if (Picture frame = artwork_.named(frameName("BlurBG", i)); !frame.isEmpty())
            flickerImagesBG_.push_back(std::move(frame));
    }
    scroll().setScrollEnabled(false);
    scroll().setClipsToBounds(false);

    // Observers and control handlers capture only a weak pointer, so they neither keep the screen
    // alive nor call into it once it is gone.
    auto weak = weakSelf();
    editDoneToken_ = notes::observe(notes::editDone, [weak] {
        if (auto self = weak.lock())
            self->editDone();
    });
    applyGenerateToken_ = notes::observe(notes::applyGenerate, [weak] {
        if (auto self = weak.lock())
            self->applyGenerate();
    });

    // Wraps an action taking the screen and the sender into a control handler that does nothing
    // after the screen is released.
    auto on = [weak](auto action) {
        return [weak, action](Control& sender, ControlEvent) {
            if (auto self = weak.lock())
                action(*self, sender);
        };
    };
    layout.editB->addAction(ControlEvent::TouchUpInside, on([](OpenSingleResult& s, View& v) { s.editImage(v); }));
    layout.adjustB->addAction(ControlEvent::TouchUpInside, on([](OpenSingleResult& s, View& v) { s.adjust(v); }));
    layout.againB->addAction(ControlEvent::TouchUpInside, on([](OpenSingleResult& s, View& v) { s.again(v); }));
    layout.keepB->addAction(ControlEvent::TouchUpInside, on([](OpenSingleResult& s, View&) { s.doneHistory(); }));
    layout.cancelB->addAction(ControlEvent::TouchUpInside, on([](OpenSingleResult& s, View&) { s.cancel(); }));
    layout.finishB->addAction(ControlEvent::TouchUpInside, on([](OpenSingleResult& s, View&) { s.finishOnboarding(); }));
    layout.setOnboarding(isOnboarding);
    // Cancel stays hidden until startGeneration fades it in after CANCEL_DELAY.
    layout.cancelB->setAlpha(0);

    // Only a value still to be generated gets the placeholder state: previous and back pictures
    // hidden, blur shown, first flicker frame in place, Edit hidden until finish.
    if (!current().isGen)
        return;
    backImageView_->setAlpha(0);
    previousImage().setAlpha(0);
    layout.otherView->setAlpha(1);
    layout.blurView->setAlpha(1);
    layout.editB->setAlpha(0);
    if (!flickerImages_.empty())
        imageView().setImage(flickerImages_.front());
    imageView().setContentMode(ContentMode::AspectFill);
    backImageView_->setContentMode(ContentMode::AspectFill);
    backImageView_->setUserInteractionEnabled(false);
    // layoutSubviews pins every backdrop subview to the backdrop's bounds, so this view needs no
    // frame of its own.
    layout.background->addSubview(backImageView_);
}

void OpenSingleResult::prepareGeometry()
{
    Opener::prepareGeometry();
    if (!current().isGen)
        return;
    OpenSingleResultLayout& layout = *resultLayout();
    layoutBySize();
    // Both bars wait off screen until the picture is there.
    layout.bottomToolMargin = layout.bounds().height() - layout.restingBottomPanelTop();
    // The top bar is pushed 44 points past its resting bottom; finish animates topToolMargin back
    // to 0.
    layout.topToolMargin = layout.restingTopBarBottom() + 44;
    // Applying the off-screen positions now gives finish's animation its starting point.
    view()->layoutIfNeeded();
}

void OpenSingleResult::viewDidAppear(bool animated)
{
    Opener::viewDidAppear(animated);
    OpenImageValue& value = current();
    // A shown value with no picture has nothing to display, so the screen dismisses itself.
    if (!value.isGen && value.images.empty()) {
        dismiss(true);
        return;
    }
    // didStart_ keeps any later appearance from starting a second run.
    if (value.isGen && !didStart_) {
        startGeneration();
    } else if (!value.isGen && isHistory) {
        resultLayout()->cancelB->setAlpha(0);
        restoreHistorySettings();
    }
}

void OpenSingleResult::startGeneration()
{
    didStart_ = true;
    // Starts the frame loop, which reschedules itself until finish turns it off.
    flicker(0);
    OpenSingleResultLayout& layout = *resultLayout();
    // Fades in from the alphas set in viewDidLoad while shrinking the preview to kGeneratingScale
    // (0.8).
    View::animate(kSettleDuration, 0, 1.0, 0, AnimationOptions{AnimationOptions::Curve::EaseIn}, [&] {
        imageView().setAlpha(1);
        backImageView_->setAlpha(1);
        layout.previewView->setTransform(AffineTransform::scale(kGeneratingScale, kGeneratingScale));
        layoutBySize();
    });
    stamp_ = stampNow();
    // The preview takes no touches until answer or cancelAfterError enables it again.
    layout.previewView->setUserInteractionEnabled(false);

    auto weak = weakSelf();
    // The run captures the current counter; cancel increments it, so this run's callbacks then
    // fail the comparison.
    uint64_t run = generation_;
    // generate's returned dictionary is held in recorded_ and only copied into datas_ by
    // applyRecorded once the run has ended.
    recorded_ = appModel().discover->value->generate(client_, [weak, run](std::optional<Picture> picture, int status) {
        // A run given up (cancelled, or its screen gone) changes nothing any more.
        if (auto self = weak.lock(); self && self->generation_ == run)
            self->answer(std::move(picture), status);
    });
    // After 5 s the Cancel pill fades in, unless the screen is gone, the run was given up or the
    // picture already arrived; in onboarding it is animated to alpha 0 and stays hidden.
    RunLoop::main().asyncAfter(CANCEL_DELAY, [weak, run] {
        auto self = weak.lock();
        if (!self || self->generation_ != run || self->isFlickerOff_)
            return;
        auto* layout = self->resultLayout();
        bool onboarding = self->isOnboarding;
        View::animate(kCancelFade, 0, 1.0, 0, AnimationOptions{.allowUserInteraction = true},
                      [&] { layout->cancelB->setAlpha(onboarding ? 0 : 1); });
    });
}

void OpenSingleResult::answer(std::optional<Picture> picture, int status)
{
    // On failure the flicker keeps running and nothing is stored; the alert's action decides what
    // follows.
    if (!picture) {
        showErrorAlert(status);
        return;
    }
    OpenImageValue& value = current();
    value.images = {picture};
    // An id already set is kept; only a value without one gets the stamp taken when the run
    // started.
    if (value.id.empty())
        value.id = stamp_;
    finish();
    View::animate(kCancelFade, 0, 1.0, 0, {}, [&] { resultLayout()->cancelB->setAlpha(0); });
    // Runs after finish, so datas_ and the live settings switch to the run's request only once the
    // picture is in place.
    applyRecorded();
    resultLayout()->previewView->setUserInteractionEnabled(true);
}

void OpenSingleResult::applyRecorded()
{
    datas_ = recorded_;
    // The live settings take the recorded values but keep their own image input.
    auto& live = *appModel().discover->value;
    live.apply(datas_, live.imageInput);
}

void OpenSingleResult::finish()
{
    // Resetting this means a later error leaves the screen normally instead of returning to the
    // settings opened by Adjust.
    setAdvancedFromResult(false);
    // Stops the placeholder at its next step (which starts the un-blur) and blocks the delayed
    // Cancel fade-in.
    isFlickerOff_ = true;
    setShownPicture(firstSharedPicture().value_or(Picture()));
    OpenSingleResultLayout& layout = *resultLayout();
    previousImage().setFrame(toPreview(current().frame));
    refreshInfo();
    // Returns the preview from 0.8 to full size and slides both bars back to rest (bottom
    // kBottomRest, top 0), showing Edit.
    View::animate(kSettleDuration, 0, 1.0, 0, AnimationOptions{.allowUserInteraction = true}, [&] {
        layout.previewView->setTransform(AffineTransform::identity());
        layout.bottomToolMargin = OpenSingleResultLayout::kBottomRest;
        layout.topToolMargin = 0;
        layout.editB->setAlpha(1);
        layoutBySize();
    });
}

// --- the placeholder ---

void OpenSingleResult::flicker(size_t index)
{
    // Wraps after the last frame, so with 15 frames index 15 becomes 0; with an empty list the
    // index stays 0 and the checks below skip the frame.
    if (index >= flickerImages_.size())
        index = 0;
    // Checked on each tick, so the picture replaces the placeholder at most kFlickerInterval (0.1
    // s) after finish.
    if (isFlickerOff_) {
        backImageView_->setImage(shownPicture());
        startUnblur();
        return;
    }
    if (index < flickerImages_.size())
        imageView().setImage(flickerImages_[index]);
    if (index < flickerImagesBG_.size())
        backImageView_->setImage(flickerImagesBG_[index]);
    auto weak = weakSelf();
    // Each tick schedules the next; the loop ends only through isFlickerOff_ or when the screen is
    // released.
    RunLoop::main().asyncAfter(kFlickerInterval, [weak, index] {
        if (auto self = weak.lock())
            self->flicker(index + 1);
    });
}

void OpenSingleResult::startUnblur()
{
    // The cached scaled copy is dropped so blurredFrame builds it again from the picture now
    // shown.
    unblurSource_ = Picture();
    unblurStart_ = RunLoop::main().now();
    // The radius falls by BLUR / 15 = 2 per step: 30, 28, …, 0.
    unblur(BLUR, 0);
}

void OpenSingleResult::unblur(double radius, int step)
{
    // After radius 0 the next value, about -2, stops the loop, so 16 blurred frames are shown; the
    // -0.1 limit still lets a radius a hair below 0 from float drift draw its frame.
    if (radius < -0.1) {
        imageView().setImage(shownPicture());
        // Frees the scaled copy once the sharp picture is shown.
        unblurSource_ = Picture();
        return;
    }
    // With no picture this shows an empty image for the step.
    imageView().setImage(blurredFrame(radius).value_or(Picture()));
    // Steps keep their 10 ms cadence from the start: a step that ran late does not push
    // every later one back.
    double due = unblurStart_ + (step + 1) * kUnblurInterval;
    auto weak = weakSelf();
    // Step 3 is due at start + 40 ms; if it is already past that, the delay clamps to 0 and it
    // runs at once.
    RunLoop::main().asyncAfter(std::max(0.0, due - RunLoop::main().now()), [weak, radius, step] {
        if (auto self = weak.lock())
            self->unblur(radius - BLUR / 15, step + 1);
    });
}

std::optional<Picture> OpenSingleResult::blurredFrame(double radius)
{
    const Picture& picture = shownPicture();
    // The caller turns this into an empty image for the frame.
    if (picture.isEmpty())
        return std::nullopt;
    // The scaled copy is built once per un-blur and reused by every step.
    if (unblurSource_.isEmpty()) {
        // Blur only the pixels the view shows: a large picture (an upscaled one) is first
        // brought down to the view's pixel size, at most the window's.
        Size shown = imageView().bounds().size;
        // Without a window, scale 2 is assumed and the view size is not capped.
        double scale = 2;
        Size limit{shown.width * scale, shown.height * scale};
        if (Window* window = view()->window()) {
            scale = window->scale();
            limit = {std::min(shown.width, window->size().width) * scale,
                     std::min(shown.height, window->size().height) * scale};
        }
        // The view fills itself with the picture, so the copy must cover it on both sides.
        double factor = shown.isEmpty() ? 1.0
                                        : std::max(limit.width / picture.pixelWidth(), limit.height / picture.pixelHeight());
        unblurSource_ = factor < 1 ? PartialConvolution::shared().resizeImage(picture, picture.pixelWidth() * factor,
                                                                              picture.pixelHeight() * factor)
                                   : picture;
    }
    // The radius is the picture's; a smaller copy blurs by as much of its own width.
    double factor = double(unblurSource_.pixelWidth()) / std::max(1, picture.pixelWidth());
    return blurImage(unblurSource_, radius * factor);
}

void OpenSingleResult::layoutBySize()
{
    Size size = current().imageSize;
    // A zero size (again with no picture shown) keeps the frames as they are.
    if (size.width < 1 || size.height < 1)
        return;
    // Fits the scroll view and image view to the value's picture size inside the preview.
    fitInPreview(size, {&scroll(), &imageView()});
}

// --- errors ---

void OpenSingleResult::showErrorAlert(int status)
{
    // Only statuses 403 and 200 get their own message and a Try again action; any other status
    // shows Unknown Error without a retry.
    std::string message = status == 403   ? "The result image contains NSFW content. Please try again or edit your prompt."
                          : status == 200 ? "No internet connection."
                                          : "Unknown Error";
    auto alert = makeAlert("Error", message);
    auto weak = weakSelf();
    // Turns a member-function pointer into a callback that runs only while the screen is still
    // alive.
    auto then = [weak](void (OpenSingleResult::*step)()) {
        return [weak, step] {
            if (auto self = weak.lock())
                ((*self).*step)();
        };
    };
    if (status == 403 || status == 200)
        addAlertAction(*alert, "Try again", AlertAction::Style::Default, then(&OpenSingleResult::retry));
    // A run started by again offers Cancel, which keeps the screen; otherwise the single action
    // leaves the screen and is labelled Edit Prompt for 403.
    if (isAgain)
        addAlertAction(*alert, "Cancel", AlertAction::Style::Cancel, then(&OpenSingleResult::cancelAfterError));
    else
        addAlertAction(*alert, status == 403 ? "Edit Prompt" : "OK", AlertAction::Style::Default,
                       then(&OpenSingleResult::leaveAfterError));
    presentAlert(std::move(alert));
}

// Mirrors answer without replacing value.images, so finish shows the picture the value already
// held.
void OpenSingleResult::cancelAfterError()
{
    OpenImageValue& value = current();
    if (value.id.empty())
        value.id = stamp_;
    finish();
    View::animate(kCancelFade, 0, 1.0, 0, {}, [&] { resultLayout()->cancelB->setAlpha(0); });
    applyRecorded();
    resultLayout()->previewView->setUserInteractionEnabled(true);
}

void OpenSingleResult::takeShownPromptForNextRun()
{
    auto& live = *appModel().discover->value;
    // Quick or auto-seed settings draw a new seed so the next run differs; a fixed seed is kept.
    if (live.isQuick || live.isSeedAuto)
        live.seedNumber = drawSeed();
    // The prompt comes from the text field, including any edits made on this screen.
    live.setPrompt(layout()->keywordsText->text());
}

void OpenSingleResult::retry()
{
    OpenImageValue& value = current();
    value.keywords = layout()->keywordsText->text();
    // The reopened screen then generates again, and its close skips the animated transition.
    value.isAnimate = false;
    value.isGen = true;
    takeShownPromptForNextRun();
    // Passing isAgain keeps the alert behaviour of the next run the same as this one.
    rerun(isAgain);
}

void OpenSingleResult::leaveAfterError()
{
    OpenSingleResultLayout& layout = *resultLayout();
    OpenImageValue& value = current();
    // Without the fly-back, the screen goes to the settings screen when Adjust opened it, pops
    // when a screen lies beneath, and dismisses otherwise.
    if (!value.isAnimate) {
        value.isGen = false;
        layout.background->removeFromSuperview();
        if (advancedFromResult())
            openAdvanced();
        else if (auto* nav = navigationController(); nav && nav->viewControllers().size() > 1)
            nav->popViewController(true);
        else
            dismiss(true);
        return;
    }
    // Animated case: the previous picture flies back to its source rectangle while the blur fades,
    // then a second layout pass runs and the screen dismisses without animation.
    previousImage().setAlpha(1);
    imageView().setAlpha(0);
    auto weak = weakSelf();
    View::animate(
        kFadeDuration, 0, 1.0, 0, {},
        [&] {
            previousImage().setFrame(sourceRectInPreview());
            layout.otherView->setAlpha(0);
            layout.blurView->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // The inner completion locks the weak pointer again rather than keeping self, so a
            // pending animation does not hold the screen.
            View::animate(
                kFadeDuration, [&] { self->view()->layoutIfNeeded(); },
                [weak](bool) {
                    if (auto later = weak.lock()) {
                        later->previousImage().removeFromSuperview();
                        later->dismiss(false);
                    }
                });
        });
}

// --- running again ---

void OpenSingleResult::rerun(bool again)
{
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    // The stack lets go of this screen below; it must outlive the call.
    auto keep = shared_from_this();
    // Counted before popping: a count of 1 means this screen was the root.
    size_t count = nav->viewControllers().size();
    nav->popViewController(false);
    // The screen now on top opens the new result, with no animation and with the again and
    // onboarding flags passed on.
    ViewController* top = nav->topViewController();
    if (!top)
        return;
    auto next = openResult(*top, false, ResultAnimation::none, again, isOnboarding);
    // A root screen cannot be popped: the new one takes its place as the only screen.
    if (count == 1 && next && next->parentViewController() == nav)
        nav->setViewControllers({next}, false);
}

void OpenSingleResult::again(View& sender)
{
    tapHighlight(sender);
    OpenImageValue& value = current();
    // Prepares the next run: isGen requests a generation, imageSize lets layoutBySize size the
    // placeholder like this picture, and the cleared frame leaves no source rectangle.
    value.frame = {};
    value.keywords = layout()->keywordsText->text();
    value.imageSize = shownPicture().size();
    value.isAnimate = false;
    value.isGen = true;
    takeShownPromptForNextRun();
    rerun(true);
}

// Reached through the applyGenerate notification; again is false, so an error in that run leaves
// the screen instead of offering Cancel.
void OpenSingleResult::applyGenerate() { rerun(false); }

// --- edit and adjust ---

void OpenSingleResult::editImage(View& sender)
{
    tapHighlight(sender);
    OpenEditValue& edit = *appModel().openEditValue;
    // The picture's frame in this screen's root-view coordinates, and the picture itself (none
    // when empty), go to the editor through the shared edit value.
    edit.frame = imageView().convert(imageView().bounds(), view().get());
    edit.image = shownPicture().isEmpty() ? std::nullopt : std::optional<Picture>(shownPicture());
    if (auto screen = screens::instantiate(screens::edit)) {
        // Metadata is passed only when the instantiated screen really is an Edit.
        if (auto* editor = dynamic_cast<Edit*>(screen.get()))
            editor->setPictureMetadata(shownPictureMetadata());
        present(std::move(screen), true);
    }
}

void OpenSingleResult::editDone()
{
    // Runs on the editDone notification: re-reads the shown picture from the shared pictures and
    // refreshes the image, source frame and info.
    setShownPicture(firstSharedPicture().value_or(Picture()));
    imageView().setImage(shownPicture());
    previousImage().setFrame(toPreview(current().frame));
    refreshInfo();
}

void OpenSingleResult::adjust(View& sender)
{
    // Set before opening so that leaveAfterError returns to the settings screen.
    setAdvancedFromResult(true);
    tapHighlight(sender);
    openAdvanced();
}

void OpenSingleResult::openAdvanced()
{
    // A history record for the current id replaces the live settings and input first; without one
    // the live settings are shown unchanged.
    if (const auto* record = appModel().discover->historyInfo.find(current().id)) {
        auto [input, info] = record->value->info();
        appModel().discover->value->apply(info, input);
    }
    if (auto screen = screens::instantiate(screens::advanced))
        present(std::move(screen), true);
}

void OpenSingleResult::restoreHistorySettings()
{
    const auto* record = appModel().discover->historyInfo.find(current().id);
    if (!record)
        return;
    auto [input, info] = record->value->info();
    appModel().discover->value->apply(info, input);
    // info is moved into datas_ only after apply has read it; metadata and a later Keep then use
    // the record's settings.
    datas_ = std::move(info);
    refreshInfo();
}

// --- keeping ---

Status OpenSingleResult::saveToHistory()
{
    auto& live = *appModel().discover->value;
    // A separate Value built from datas_ with the live image input, so the stored record does not
    // share the live object.
    auto kept = std::make_shared<DiscoverValue::Value>();
    kept->apply(datas_, live.imageInput);
    appModel().discover->historyInfo.insert(current().id, {shownPicture(), kept});
    // The status is read after the insert, so it reports this save.
    Status saved = history_.lastSaveStatus();
    // Afterwards the live settings are reset to the shown picture's settings.
    live.apply(datas_, live.imageInput);
    return saved;
}

void OpenSingleResult::doneHistory()
{
    if (Status saved = saveToHistory(); !saved.ok()) {
        // The picture stays here so it can still be saved elsewhere.
        showToast(kHistorySaveFailed, *view());
        return;
    }
    // On success the screen closes before saveToArts is posted.
    close();
    notes::post(notes::saveToArts);
}

void OpenSingleResult::close()
{
    OpenImageValue& value = current();
    // Clearing the id means a later run on this value takes a fresh stamp.
    value.id.clear();
    // The animated close leaves isGen and the backdrop to the transition.
    if (value.isAnimate) {
        playCloseTransition();
        return;
    }
    value.isGen = false;
    resultLayout()->background->removeFromSuperview();
    NavigationController* nav = navigationController();
    if (!nav)
        return;
    // As the root or in onboarding, the screen dismisses (without animation for history) and
    // afterwards asks for a review on the presenter, if it still exists; otherwise it pops to the
    // root.
    if (nav->viewControllers().size() <= 1 || isOnboarding) {
        std::weak_ptr<ViewController> presenter;
        if (ViewController* p = presentingViewController())
            presenter = p->weak_from_this();
        UX* ux = &context().ux;
        dismiss(!isHistory, [presenter, ux] {
            if (auto p = presenter.lock())
                ux->askForReview(*p);
        });
    } else {
        nav->popToRootViewController(true);
    }
}

void OpenSingleResult::cancel()
{
    // finish comes first, so the flicker stops and the delayed Cancel fade-in does nothing.
    finish();
    // Whatever the request still answers belongs to a run that is over.
    ++generation_;
    // Only a request still held by the client is cancelled.
    if (!client_.req.expired())
        client_.cancel();
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void OpenSingleResult::finishOnboarding() { dismiss(true); }

// --- shortcuts ---

bool OpenSingleResult::isGenerating() const { return current().isGen && !isFlickerOff_; }

PictureMetadata OpenSingleResult::shownPictureMetadata() const
{
    // datas_ follows the picture shown (a run's request, a kept record's settings), also
    // after an again run that kept the record's id.
    if (datas_.empty())
        return Opener::shownPictureMetadata();
    // A fresh Value built from datas_ with no image input supplies the saved metadata.
    DiscoverValue::Value settings;
    settings.apply(datas_, std::nullopt);
    return savedPictureMetadata(settings, context().stripMetadata);
}

void OpenSingleResult::closeByKey()
{
    if (!isGenerating()) {
        Opener::closeByKey();
        return;
    }
    // While generating, Escape cancels only outside onboarding and when canPress accepts the
    // Cancel pill; otherwise the key is ignored.
    if (OpenSingleResultLayout* layout = resultLayout(); layout && !isOnboarding && canPress(*layout->cancelB))
        cancel();
}

bool OpenSingleResult::performKeyCommand(const KeyChord& chord)
{
    const bool left = chord == keyChord("Left");
    if (!left && chord != keyChord("Right"))
        return Opener::performKeyCommand(chord);
    // Left and Right do nothing outside history or when another screen is in front.
    if (!isHistory || !isFrontScreen(*this))
        return false;
    // Not while the picture flies in or out (the screen takes no touches then either).
    if (canPress(*layout()->closeB))
        showNeighbour(left);
    // The key is consumed even when the step was blocked.
    return true;
}

void OpenSingleResult::showNeighbour(bool newer)
{
    OpenImageValue& value = current();
    if (!isHistory || value.isGen || !didLoad())
        return;
    // The grid shows the newest (the greatest id) first. The record shown may have been
    // deleted meanwhile: its neighbours are found by its id all the same.
    const auto& records = appModel().discover->historyInfo.map();
    auto next = records.end();
    if (newer) {
        // With ids "10", "20", "30" and current "20", newer gives "30" and older gives "10"; with
        // a deleted current "25", newer gives "30" and older gives "20".
        next = records.upper_bound(value.id);
    } else if (auto at = records.lower_bound(value.id); at != records.begin()) {
        next = std::prev(at);
    }
    // At either end of the history, nothing changes.
    if (next == records.end())
        return;
    const auto& [id, record] = *next;
    value.id = id;
    value.images = {record.image};
    value.keywords = record.value->prompt();
    // That card is not where this picture came from: closing shrinks it into the middle.
    if (OpenerLayout* layout = this->layout())
        value.frame = Rect{layout->bounds().center(), Size{0, 0}};
    setShownPicture(record.image);
    // Zoom, images and layout are reset before the record's settings are applied.
    scroll().setZoomScale(1);
    imageView().setImage(record.image);
    previousImage().setImage(record.image);
    layoutPicture();
    restoreHistorySettings();
}

void OpenSingleResult::afterSuccessfulSave()
{
    ViewController* presenter = presentingViewController();
    // Only an onboarding navigation stack with a presenter takes the path below; everything else
    // uses the viewer's handling.
    bool inOnboarding = dynamic_cast<OnboardingNavigationViewController*>(navigationController()) != nullptr;
    if (!inOnboarding || !presenter) {
        Opener::afterSuccessfulSave();
        return;
    }
    // A failed save shows its toast on the presenter's view, since this screen is being dismissed.
    if (Status saved = saveToHistory(); !saved.ok())
        showToast(kHistorySaveFailed, *presenter->view());
    std::weak_ptr<ViewController> weakPresenter = presenter->weak_from_this();
    UX* ux = &context().ux;
    // The review asks once the onboarding has gone, so the presenter is free to show it.
    dismiss(true, [weakPresenter, ux] {
        if (auto p = weakPresenter.lock())
            ux->askForReview(*p);
    });
}

} // namespace qm
