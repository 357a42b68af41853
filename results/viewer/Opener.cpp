/*
 * Base viewer for a shown picture. The screen takes the shared OpenImageValue from its context and
 * flies the picture from its source frame into a fitted spot in the preview, or fades it in.
 * Closing plays the fly back before dismissing and resets the discover settings. The zoomable
 * picture sits in the scroll view, while previousImage_ is a separate copy used only for the
 * flights. Saving writes temporary JPEG files and offers the library or a share sheet. Alerts are
 * queued and shown one at a time, and the review ask follows once all save results have been seen
 * and at least one succeeded.
 */
#include "results/viewer/Opener.h"

#include "library/store/Model.h"
#include "library/store/PictureSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/AlertController.h"
#include "platform/views/Gestures.h"
#include "platform/views/ScrollView.h"
#include "platform/window/SystemServices.h"
#include "platform/views/KeyChord.h"
#include "results/info/PictureCopy.h"
#include "results/info/PictureInfo.h"
#include "results/info/Shortcuts.h"
#include "results/rating/UX.h"
#include "results/viewer/OpenerLayout.h"
#include "ui/menus/AlertView.h"
#include "ui/touch/UIScrollViewPointOut.h"

#include <string>

namespace qm {
namespace fs = std::filesystem;

namespace {

// No picture when the list is empty or its first entry is empty; only the first picture is shown.
std::optional<Picture> firstOf(const OpenImageValue& value)
{
    if (value.images.empty() || !value.images.front())
        return std::nullopt;
    return value.images.front();
}

// An empty picture counts as none, so the info texts show "0x0" and no byte count.
std::optional<Picture> unlessEmpty(const Picture& picture)
{
    return picture.isEmpty() ? std::nullopt : std::optional<Picture>(picture);
}

// Both the zoomable picture and the flying copy are clipped to the same rounded corners, so the
// swap between them does not show.
void roundPictureCorners(ImageView& view)
{
    view.layer().setCornerRadius(Opener::kPictureCornerRadius);
    view.layer().setContinuousCorners(true);
    view.setClipsToBounds(true);
}

} // namespace

// Zooms the picture; held by the screen, lent weakly to the scroll view.
class Opener::ZoomDelegate : public ScrollViewDelegate {
public:
    explicit ZoomDelegate(ImageView& target) : target_(target) {}
    // Pinching scales the picture view itself.
    View* viewForZooming(ScrollView&) override { return &target_; }

private:
    ImageView& target_;
};

// model_ is taken once at construction, so it stays the value this screen opened with; current()
// reads the context's value on each call.
Opener::Opener(ViewerContext context)
    : context_(std::move(context)),
      scroll_(std::make_shared<UIScrollViewPointOut>()),
      imageView_(std::make_shared<ImageView>()),
      previousImage_(std::make_shared<ImageView>()),
      model_(context_.model.openImageValue)
{
    scroll_->showsVerticalScrollIndicator = false;
    scroll_->showsHorizontalScrollIndicator = false;
    scroll_->setMaximumZoomScale(kMaximumZoom);
    imageView_->setRestorationIdentifier("imageView");
    // Without a first picture, both image views and shownPicture_ stay empty, and layoutPicture
    // later does nothing.
    if (auto first = firstOf(*model_)) {
        imageView_->setImage(*first);
        previousImage_->setImage(*first);
        shownPicture_ = *first;
    }
    // The scroll view holds the delegate only weakly, so the screen keeps it alive.
    zoomDelegate_ = std::make_shared<ZoomDelegate>(*imageView_);
}

Opener::~Opener() = default;

ScrollView& Opener::scroll() const { return *scroll_; }

OpenImageValue& Opener::current() const { return *context_.model.openImageValue; }

std::optional<Picture> Opener::firstSharedPicture() const { return firstOf(current()); }

std::shared_ptr<OpenerLayout> Opener::makeLayout() { return std::make_shared<OpenerLayout>(); }

void Opener::loadView()
{
    // Subclasses supply their own root view through makeLayout; the weak layout_ reference follows
    // the view it produced.
    auto layout = makeLayout();
    layout_ = layout;
    setView(layout);
}

void Opener::viewDidLoad()
{
    OpenerLayout& layout = *this->layout();
    layout.previewView->addSubview(scroll_);
    scroll_->addSubview(imageView_);
    layout.previewView->addSubview(previousImage_);
    // The real picture stays hidden until the flight of previousImage_ ends.
    imageView_->setAlpha(0);
    roundPictureCorners(*imageView_);
    roundPictureCorners(*previousImage_);
    previousImage_->setContentMode(ContentMode::AspectFill);
    scroll_->setDelegate(zoomDelegate_);
    // The panel and the backdrop come in with the picture.
    layout.otherView->setAlpha(0);
    layout.blurView->setAlpha(0);

    std::weak_ptr<ViewController> weak = weak_from_this();
    // Turns a member function into a control action that runs only while the screen is alive.
    auto act = [weak](void (Opener::*action)()) {
        return [weak, action](Control&, ControlEvent) {
            if (auto self = weak.lock())
                (static_cast<Opener&>(*self).*action)();
        };
    };
    layout.closeB->addAction(ControlEvent::TouchUpInside, act(&Opener::close));
    layout.saveB->addAction(ControlEvent::TouchUpInside, act(&Opener::save));
    layout.copyB->addAction(ControlEvent::TouchUpInside, act(&Opener::copyProm2));
    layout.keywordsText->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& tap) {
        // Only a finished tap counts; began or cancelled states are ignored.
        if (tap.state() != GestureRecognizer::State::Ended)
            return;
        if (auto self = weak.lock(); self && tap.view())
            static_cast<Opener&>(*self).promptTapped(*tap.view());
    }));
}

// By default, a prompt tap just copies; subclasses may add feedback such as a flash.
void Opener::promptTapped(View& label)
{
    (void)label;
    copyProm2();
}

void Opener::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The geometry is prepared once, before the first appearance, and not on later returns to this
    // screen.
    if (!didPrepare_) {
        didPrepare_ = true;
        prepareGeometry();
    }
}

void Opener::prepareGeometry()
{
    // A container that has just been given its size has not passed it on yet.
    View* top = view().get();
    // The top ancestor is laid out first so that previewView has its final size before any frame
    // is converted into it.
    while (top->superview())
        top = top->superview();
    top->layoutIfNeeded();
    // The flying copy starts exactly over the source frame it comes from.
    previousImage_->setFrame(sourceRectInPreview());
    refreshInfo();
    view()->layoutIfNeeded();
}

void Opener::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (didLoad_)
        return;
    didLoad_ = true;
    OpenerLayout* layout = this->layout();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The fly-in moves previousImage_ from the source frame to the fitted frame inside the
    // animation, then swaps in the real picture.
    if (model_->isAnimate) {
        // The panel takes no touches during the flight, so its buttons cannot act on a picture
        // still in motion.
        layout->otherView->setUserInteractionEnabled(false);
        View::animate(
            kFlyDuration, 0, 1.0, 0, {},
            [&] {
                layout->otherView->setAlpha(1);
                layout->blurView->setAlpha(1);
                // Run inside the animation block, so the frame changes made by fitInPreview are
                // animated.
                layoutPicture();
            },
            [weak](bool) {
                auto self = std::static_pointer_cast<Opener>(weak.lock());
                if (!self)
                    return;
                // At landing, the zoomable picture replaces the copy, which is already in the same
                // place.
                self->imageView_->setAlpha(1);
                self->previousImage_->setAlpha(0);
                if (auto* l = self->layout())
                    l->otherView->setUserInteractionEnabled(true);
            });
    } else {
        // Without a fly-in, the copy is hidden and the picture is placed at once, then faded in
        // with the panel and backdrop.
        previousImage_->setAlpha(0);
        layoutPicture();
        View::animate(kFadeDuration, 0, 1.0, 0, {}, [&] {
            layout->otherView->setAlpha(1);
            layout->blurView->setAlpha(1);
            imageView_->setAlpha(1);
        });
    }
}

// model_->frame is taken in the layout's coordinates and converted into previewView's.
Rect Opener::sourceRectInPreview() const { return toPreview(model_->frame); }

Rect Opener::toPreview(const Rect& rect) const
{
    OpenerLayout* layout = this->layout();
    if (!layout)
        return rect;
    // Without a layout, the rectangle is answered unconverted.
    return layout->previewView->convertFrom(rect, layout);
}

void Opener::fitInPreview(Size size, const std::vector<View*>& views)
{
    OpenerLayout* layout = this->layout();
    if (!layout)
        return;
    Rect area = layout->previewView->bounds();
    if (area.isEmpty())
        return;
    // Scales by the larger ratio, so the whole picture fits. A 1024x768 picture in a 300x400 area
    // gives r = max(3.41, 1.92) = 3.41, a fitted size of 300x225, and y = 200 - 112.5 = 87.5.
    double r = std::max(size.width / area.width(), size.height / area.height());
    Size fitted{size.width / r, size.height / r};
    Rect frame{area.midX() - fitted.width / 2, area.midY() - fitted.height / 2, fitted.width, fitted.height};
    for (View* v : views)
        v->setFrame(frame);
    // The picture lives inside the scroll view, at its origin.
    imageView_->setFrame({0, 0, fitted.width, fitted.height});
    // The layout receives the fitted height, so it can arrange what follows the picture.
    layout->setPictureHeight(fitted.height);
}

void Opener::layoutPicture()
{
    Size size = shownPicture_.size();
    // Sizes below one point after truncation, including an empty picture, leave every frame as it
    // was.
    double w = std::trunc(size.width), h = std::trunc(size.height);
    if (w < 1 || h < 1)
        return;
    fitInPreview({w, h}, {scroll_.get(), previousImage_.get(), imageView_.get()});
}

void Opener::refreshInfo()
{
    OpenerLayout* layout = this->layout();
    if (!layout)
        return;
    // shownPicture_ is set only at construction, so these texts describe the picture the screen
    // opened with.
    auto picture = unlessEmpty(shownPicture_);
    layout->imageSizeText->setText(pictureSizeText(picture));
    layout->keywordsText->setText(model_->keywords.value_or(""));
    // The byte count label is left unchanged when there is no picture or it cannot be encoded as
    // JPEG.
    if (auto bytes = encodedSizeText(picture))
        layout->dataText->setText(*bytes);
    layout->setNeedsLayout();
}

void Opener::copyPrompt(View* flashed)
{
    (void)flashed;
    // A missing prompt copies an empty string, and the toast is still shown.
    context_.services.pasteboard()->setString(model_->keywords.value_or(""));
    showToast(kCopiedToast, *view());
}

void Opener::copyProm2() { copyPrompt(nullptr); }

PictureMetadata Opener::shownPictureMetadata() const
{
    // Without an id there is no history record, so the picture carries no settings.
    if (model_->id.empty())
        return {};
    const auto* record = context_.model.discover->historyInfo.find(model_->id);
    return record ? savedPictureMetadata(*record->value, context_.stripMetadata) : PictureMetadata{};
}

void Opener::copyPicture()
{
    // Nothing is copied while generating or without a picture; a failed copy shows no toast.
    if (isGenerating() || shownPicture_.isEmpty())
        return;
    if (copyPictureToClipboard(*context_.services.pasteboard(), shownPicture_, shownPictureMetadata()).ok())
        showToast(kCopiedToast, *view());
}

void Opener::closeByKey()
{
    // Escape closes only when the close button could be pressed by hand.
    if (OpenerLayout* layout = this->layout(); layout && canPress(*layout->closeB))
        close();
}

bool Opener::performKeyCommand(const KeyChord& chord)
{
    // Shortcuts are ignored unless this screen is in front, so a screen underneath never acts on
    // them.
    if (!isFrontScreen(*this))
        return false;
    if (chord == keyChord("Ctrl+C")) {
        copyPicture();
        return true;
    }
    if (chord == keyChord("Ctrl+Shift+C")) {
        // The same preconditions as the copy button's touch: not generating, and the button
        // pressable.
        if (!isGenerating() && canPress(*layout()->copyB))
            copyProm2();
        // A recognised chord is reported as handled even when its action was skipped, so it does
        // not travel further.
        return true;
    }
    if (chord == keyChord("Escape")) {
        closeByKey();
        return true;
    }
    return false;
}

void Opener::close() { playCloseTransition(); }

void Opener::playCloseTransition()
{
    OpenerLayout* layout = this->layout();
    if (!layout)
        return;
    // Only a fly-in shows the copy again for the flight back; otherwise it stays hidden and only
    // the panel fades.
    if (model_->isAnimate)
        previousImage_->setAlpha(1);
    imageView_->setAlpha(0);
    // Uses the context's current value, which may differ from model_.
    if (auto first = firstSharedPicture())
        previousImage_->setImage(*first);
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animate(
        kFlyDuration, 0, 1.0, 0, {},
        [&] {
            // The copy flies back to the source frame while the panel and backdrop fade.
            previousImage_->setFrame(sourceRectInPreview());
            layout->otherView->setAlpha(0);
            layout->blurView->setAlpha(0);
        },
        [weak](bool) {
            auto self = std::static_pointer_cast<Opener>(weak.lock());
            if (!self)
                return;
            // The copy is removed at once, and the dismissal waits kDismissDelay on the main run
            // loop.
            self->previousImage_->removeFromSuperview();
            RunLoop::main().asyncAfter(kDismissDelay, [weak] {
                if (auto later = weak.lock())
                    later->dismiss(false);
            });
        });
}

void Opener::dismiss(bool animated, std::function<void()> completion)
{
    // Leaving resets the discover settings: the input image is cleared, quick mode is turned on,
    // and a fresh value carrying the current prompt replaces the shared one before the dismissal.
    auto& settings = *context_.model.discover->value;
    settings.imageInput.reset();
    settings.isQuick = true;
    auto fresh = std::make_shared<OpenImageValue>();
    fresh->keywords = settings.prompt();
    context_.model.openImageValue = std::move(fresh);
    ViewController::dismiss(animated, std::move(completion));
}

// --- alerts ---

void Opener::presentAlert(std::shared_ptr<AlertController> alert)
{
    // Alerts queue up in order; each is shown only when the previous one has closed.
    pendingAlerts_.push_back(std::move(alert));
    presentNextAlert();
}

void Opener::presentNextAlert()
{
    // Waits while an alert of ours is up, or while anything at all is presented over the screen.
    if (showingAlert_ || pendingAlerts_.empty() || presentedViewController())
        return;
    auto alert = pendingAlerts_.front();
    pendingAlerts_.pop_front();
    // Each action of our alerts ends with alertClosed(), which brings the next one.
    present(alert, true);
    // The flag is set only if the present actually took; otherwise the alert is already dequeued
    // and is not shown.
    showingAlert_ = presentedViewController() == alert.get();
}

void Opener::alertClosed()
{
    showingAlert_ = false;
    presentNextAlert();
}

std::shared_ptr<AlertController> Opener::makeAlert(std::string title, std::string message)
{
    return AlertController::make(std::move(title), std::move(message));
}

void Opener::addAlertAction(AlertController& alert, std::string title, AlertAction::Style style,
                            std::function<void()> handler)
{
    // Every action closes through alertClosed after its own handler, which is what advances the
    // queue.
    std::weak_ptr<ViewController> weak = weak_from_this();
    alert.addAction(std::move(title), style, [weak, handler = std::move(handler)](AlertAction&) {
        if (handler)
            handler();
        if (auto self = weak.lock())
            static_cast<Opener&>(*self).alertClosed();
    });
}

// --- the save flow ---

void Opener::save()
{
    // Each save gets a new id, so that cleanups of older saves can tell they no longer own the
    // file names.
    uint64_t saveId = ++saveId_;
    saveFiles_.clear();
    std::error_code ec;
    fs::create_directories(context_.appFolder, ec);
    const PictureMetadata metadata = shownPictureMetadata();
    for (size_t i = 0; i < model_->images.size(); ++i) {
        // The files are named by their index in the picture list, for example Sample0.jpeg and
        // Sample1.jpeg, in the app folder; an older file of the same name is removed first.
        fs::path file = context_.appFolder / ("Sample" + std::to_string(i) + ".jpeg");
        fs::remove(file, ec);
        if (const auto& picture = model_->images[i]; picture && !picture->isEmpty())
            (void)writePicture(*picture, file, ImageFormat::jpeg, i == 0 ? metadata : PictureMetadata{}, 100);
        // Every index gets a path, including empty pictures that wrote no file, and only the first
        // picture carries its metadata.
        saveFiles_.push_back(file);
    }

    std::weak_ptr<ViewController> weak = weak_from_this();
    // Binds a save step to this save's id, running it only while the screen is alive.
    auto then = [weak, saveId](void (Opener::*step)(uint64_t)) {
        return [weak, saveId, step] {
            if (auto self = weak.lock())
                (static_cast<Opener&>(*self).*step)(saveId);
        };
    };
    auto alert = makeAlert("Save Image");
    addAlertAction(*alert, "Save to Library", AlertAction::Style::Default, then(&Opener::saveToLibrary));
    addAlertAction(*alert, "Save to...", AlertAction::Style::Default, then(&Opener::saveElsewhere));
    addAlertAction(*alert, "Cancel", AlertAction::Style::Cancel, then(&Opener::removeSaveFiles));
    presentAlert(std::move(alert));
}

void Opener::saveToLibrary(uint64_t saveId)
{
    auto library = context_.services.photoLibrary();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // A copy of the path list is taken, so a later save that clears saveFiles_ does not change
    // this add.
    auto files = saveFiles_;
    library->requestAddAuthorization([weak, library, files, saveId](PhotoAuthorization answer) {
        auto self = std::static_pointer_cast<Opener>(weak.lock());
        if (!self)
            return;
        // When access is refused, this save's files are removed and the permission alert takes the
        // place of any results.
        if (answer != PhotoAuthorization::authorized) {
            self->removeSaveFiles(saveId);
            self->showPermissionAlert();
            return;
        }
        for (const auto& file : files) {
            // Counts the adds still in flight; each one's completion shows its own result.
            ++self->pendingLibraryAdds_;
            library->addImageFile(file, [weak, saveId](bool success, std::optional<Error>) {
                auto self = std::static_pointer_cast<Opener>(weak.lock());
                if (!self)
                    return;
                --self->pendingLibraryAdds_;
                self->showSaveResult(success);
                // The files are removed only once the last add has reported, since the earlier
                // adds still read them.
                if (self->pendingLibraryAdds_ == 0)
                    self->removeSaveFiles(saveId);
            });
        }
    });
}

void Opener::saveElsewhere(uint64_t saveId)
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The share sheet gets every path in the list, and the files are removed once it reports.
    context_.services.shareSheet()->share(saveFiles_, [weak, saveId](bool completed) {
        auto self = std::static_pointer_cast<Opener>(weak.lock());
        if (!self)
            return;
        self->removeSaveFiles(saveId);
        self->showSaveResult(completed);
    });
}

void Opener::removeSaveFiles(uint64_t saveId)
{
    // A later save has written its own files under the same names.
    if (saveId != saveId_)
        return;
    std::error_code ec;
    for (const auto& file : saveFiles_)
        fs::remove(file, ec);
}

void Opener::showPermissionAlert()
{
    auto alert = makeAlert("Access Permission Required", "Please change the photo access permission in Settings to Add Photo Only");
    addAlertAction(*alert, "Cancel", AlertAction::Style::Cancel, {});
    auto services = &context_.services;
    addAlertAction(*alert, "Change Permission", AlertAction::Style::Default, [services] {
        auto library = services->photoLibrary();
        if (auto location = library->location())
            services->urlOpener()->openFolder(*location);
    });
    presentAlert(std::move(alert));
}

void Opener::showSaveResult(bool success)
{
    // Counts result alerts not yet closed, so the follow-up waits for all of them.
    ++pendingSaveResults_;
    auto alert = success ? makeAlert("Saved", "Image is saved to your destination") : makeAlert("Error", "Cannot save image");
    std::weak_ptr<ViewController> weak = weak_from_this();
    addAlertAction(*alert, "OK", AlertAction::Style::Default, [weak, success] {
        if (auto self = weak.lock())
            static_cast<Opener&>(*self).saveResultClosed(success);
    });
    presentAlert(std::move(alert));
}

void Opener::saveResultClosed(bool success)
{
    --pendingSaveResults_;
    // A single success among several results is enough to ask for the review.
    successWaiting_ = successWaiting_ || success;
    // With several pictures, the follow-up runs once, after the last result was seen.
    if (pendingSaveResults_ > 0 || pendingLibraryAdds_ > 0 || !successWaiting_)
        return;
    // The flag is reset so that the next save starts clean.
    successWaiting_ = false;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The review ask is deferred to the next run loop turn, after the result alert has finished
    // closing.
    RunLoop::main().async([weak] {
        if (auto self = weak.lock())
            static_cast<Opener&>(*self).afterSuccessfulSave();
    });
}

void Opener::afterSuccessfulSave() { context_.ux.askForReview(*this); }

} // namespace qm
