/*
 * Runs the edit screen. The picture sits in a scroll view that forwards touches to the brush, and
 * the screen acts as the scroll view's delegate, the brush's delegate and the tool switcher.
 * Finished strokes, upscale and fix face send the shown picture to the service through
 * startRequest. startRequest shows the loader, counts pending requests and drops answers that
 * arrive after the screen was hidden. Each accepted answer is shown, recorded in the app's edit
 * list and reflected in the undo and redo buttons. EditLayout's views are reached through a weak
 * pointer, so the accessors answer null before loadView. Keyboard chords map to close, copy, undo,
 * redo and brush size steps.
 */
#include "results/edit/Edit.h"

#include "app/Notifications.h"
#include "library/store/Model.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/AlertController.h"
#include "platform/views/Gestures.h"
#include "platform/views/KeyChord.h"
#include "platform/window/SystemServices.h"
#include "results/edit/EditBrushValue.h"
#include "results/edit/EditLayout.h"
#include "results/edit/EditTools.h"
#include "results/info/PictureCopy.h"
#include "results/info/PictureInfo.h"
#include "results/info/Shortcuts.h"
#include "ui/anims/Loader.h"
#include "ui/menus/AlertView.h"
#include "ui/menus/EditDrop.h"
#include "ui/sliders/SliderView.h"

#include <algorithm>

namespace qm {

namespace {

// The picture as the service would get it back from a JPEG at the highest quality, at one
// pixel per point; none when it cannot be encoded or decoded.
std::optional<Picture> reencoded(const Picture& picture)
{
    auto jpeg = picture.jpegData(100);
    if (!jpeg)
        return std::nullopt;
    auto decoded = Picture::decode(*jpeg, 1.0);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

AnimationOptions allowingTouches()
{
    AnimationOptions options;
    options.allowUserInteraction = true;
    return options;
}

} // namespace

Edit::Edit(Model& app, StableDiffusion& service, std::shared_ptr<Loader> loader, SystemServices& services)
    : model(app.openEditValue),
      imageView(std::make_shared<ImageView>(app.openEditValue->image.value_or(Picture()))),
      app_(app),
      service_(service),
      loader_(std::move(loader)),
      services_(services),
      brushValue_(std::make_shared<EditBrushValue>(app.openEditValue))
{
    scroll->showsVerticalScrollIndicator = false;
    scroll->showsHorizontalScrollIndicator = false;
    // Without clipping, the zoomed picture can draw past the scroll view's frame.
    scroll->setMaximumZoomScale(kMaxZoom);
    scroll->setClipsToBounds(false);
    // Touches on the picture belong to the scroll view (and through it to the brush).
    imageHandle->setUserInteractionEnabled(false);
    backEmpty->setBackgroundColor(paletteColor("Block"));
    for (View* picture : {static_cast<View*>(backEmpty.get()), static_cast<View*>(imageView.get())}) {
        picture->layer().setCornerRadius(kPictureCornerRadius);
        picture->layer().setContinuousCorners(true);
        picture->setClipsToBounds(true);
    }
    sizePreview->setBackgroundColor(Color::white());
    sizePreview->setUserInteractionEnabled(false);
}

Edit::~Edit() = default;

// layout_ is weak, so every accessor below answers null once the root view is released.
EditLayout* Edit::layout() const { return layout_.lock().get(); }

View* Edit::gallery() const { return layout() ? layout()->gallery.get() : nullptr; }
Button* Edit::sizeB() const { return layout() ? layout()->sizeB.get() : nullptr; }
View* Edit::enhanceB() const { return layout() ? layout()->enhanceB.get() : nullptr; }
Label* Edit::imageSizeText() const { return layout() ? layout()->imageSizeText.get() : nullptr; }
Label* Edit::dataText() const { return layout() ? layout()->dataText.get() : nullptr; }
BlurView* Edit::undoB() const { return layout() ? layout()->undoB.get() : nullptr; }
BlurView* Edit::redoB() const { return layout() ? layout()->redoB.get() : nullptr; }

std::optional<Picture> Edit::shownPicture() const
{
    const Picture& picture = imageView->image();
    if (picture.isEmpty())
        return std::nullopt;
    return picture;
}

void Edit::loadView()
{
    auto root = std::make_shared<EditLayout>();
    // Only a weak reference is kept here; the view itself is passed to setView.
    layout_ = root;
    setView(root);
}

void Edit::viewDidLoad()
{
    EditLayout* views = layout();
    std::weak_ptr<Edit> weak = std::static_pointer_cast<Edit>(shared_from_this());
    // act wraps a member action in a control handler that holds a weak Edit, so the buttons do not
    // keep the screen alive.
    auto act = [weak](void (Edit::*action)()) {
        return [weak, action](Control&, ControlEvent) {
            if (auto self = weak.lock())
                ((*self).*action)();
        };
    };
    views->closeB->addAction(ControlEvent::TouchUpInside, act(&Edit::close));
    views->doneB->addAction(ControlEvent::TouchUpInside, act(&Edit::done));
    views->sizeB->addAction(ControlEvent::TouchUpInside, act(&Edit::sizeChange));

    views->gallery->addSubview(scroll);
    views->gallery->addSubview(brushFlow);
    scroll->addSubview(imageHandle);
    imageHandle->addSubview(backEmpty);
    imageHandle->addSubview(imageView);
    sizePreview->setAlpha(0);
    views->addSubview(sizePreview);

    scroll->setDelegate(std::static_pointer_cast<Edit>(shared_from_this()));
    // The brush gets forwarded touches from the start; changeTool later sets or clears this.
    scroll->passView = brushFlow;
    brushFlow->value = brushValue_;
    // Paint shows on the picture only; the mask is cut to it anyway.
    brushFlow->crop->setClipsToBounds(true);
    views->sizeB->setTitle(edit::brushSizeTitle(model->brushValue.size));

    // Without an image the setup stops here, so there is no arrangement, tool observer, brush
    // delegate or undo and redo taps.
    if (!model->image || model->image->isEmpty())
        return;

    views->gallery->arrange(scroll, imageHandle, brushFlow, model->image->size());
    // After each gallery layout, crop is moved to follow the picture.
    views->gallery->didLayout = [weak] {
        if (auto self = weak.lock())
            self->updateCrop();
    };

    toolToken_ = notes::observe(notes::stackHighlight("editTool"), std::function<void(const int&)>([weak](const int& i) {
                                    if (auto self = weak.lock())
                                        self->changeTool(i);
                                }));
    brushFlow->delegate = std::static_pointer_cast<Edit>(shared_from_this());
    auto tap = [weak](void (Edit::*action)()) {
        return std::make_shared<TapGestureRecognizer>([weak, action](GestureRecognizer&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        });
    };
    views->undoB->addGestureRecognizer(tap(&Edit::undo));
    views->redoB->addGestureRecognizer(tap(&Edit::redo));
    refreshState();
}

void Edit::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    isOpen_ = true;
    // Layout runs first, so imageHandle's frame is final before crop is matched to it.
    view()->layoutIfNeeded();
    updateCrop();
    brushFlow->color = brushColor();
}

void Edit::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Every showing starts with an empty edit list; answers still on their way belong to
    // this showing and are dropped.
    app_.edit->imagesEdit.clear();
    isOpen_ = false;
    // Bumping session_ makes every completion made earlier fail its session check. Resetting
    // pending_ lets the next showing's answers hide the overlay.
    ++session_;
    pending_ = 0;
}

void Edit::updateCrop()
{
    // Before viewDidLoad adds the brush there is nothing to place.
    if (!brushFlow->superview())
        return;
    View::performWithoutAnimation(
        [&] { brushFlow->crop->setFrame(imageHandle->convert(imageHandle->bounds(), brushFlow.get())); });
}

void Edit::refreshState()
{
    EditLayout* views = layout();
    if (!views)
        return;
    const EditValue& list = *app_.edit;
    // A disabled button stops taking taps and shows its icon in gray.
    auto state = [](BlurView& button, bool enabled) {
        button.setUserInteractionEnabled(enabled);
        if (ImageView* icon = EditLayout::roundIcon(button))
            icon->setTintColor(enabled ? Color::white() : paletteColor("Gray30"));
    };
    state(*views->undoB, list.undoCount() > 0);
    state(*views->redoB, list.redoCount() > 0);

    auto picture = shownPicture();
    if (!picture)
        return;
    views->imageSizeText->setText(pictureSizeText(picture));
    // The data size text keeps its old value when encodedSizeText has no answer.
    if (auto bytes = encodedSizeText(picture))
        views->dataText->setText(*bytes);
}

void Edit::show(const Picture& picture)
{
    imageView->setImage(picture);
}

// --- tools ---

void Edit::changeTool(int index)
{
    EditLayout* views = layout();
    const bool brush = index == EditLayout::kBrushTool;
    brushFlow->enableFlow = brush;
    // Only the brush tool receives forwarded touches; any other tool leaves them with the scroll
    // view.
    scroll->passView = brush ? std::shared_ptr<View>(brushFlow) : nullptr;
    if (views) {
        // The size button fades in for the brush tool and out for any other.
        View::animate(kSpringDuration, 0, 1.0, 0, allowingTouches(), [&] { views->sizeB->setAlpha(brush ? 1 : 0); });
        View::animate(kToolSwitchDuration, 0, 1.0, 0, allowingTouches(), [&] {
            for (size_t i = 0; i < views->tools.size(); ++i)
                views->tools[i]->setChosen(int(i) == index);
        });
    }
    // Choosing enhance opens its menu on every call, even when it was already the chosen tool.
    if (index == EditLayout::kEnhanceTool)
        openEnhanceMenu();
}

void Edit::openEnhanceMenu()
{
    EditLayout* views = layout();
    auto picture = shownPicture();
    // The menu is placed in sizeB's superview, so it cannot open without one.
    if (!views || !picture || !views->sizeB->superview())
        return;
    std::vector<std::string> entries = edit::enhanceEntries(picture->size());
    std::weak_ptr<Edit> weak = std::static_pointer_cast<Edit>(shared_from_this());
    enhanceMenu_ = showEditDrop(
        *views->enhanceB, entries,
        [weak, entries](int chosen) {
            auto self = weak.lock();
            // A choice out of range, such as -1, does nothing. Any entry other than kUpscale runs
            // fixFace.
            if (!self || chosen < 0 || size_t(chosen) >= entries.size())
                return;
            if (entries[size_t(chosen)] == edit::kUpscale)
                self->upscale();
            else
                self->fixFace();
        },
        *views->sizeB->superview());
}

StableDiffusion::ToolCompletion Edit::startRequest(Apply apply)
{
    // The overlay appears before the request goes out, and each request adds one to pending_.
    showOverlay();
    ++pending_;
    std::weak_ptr<Edit> weak = std::static_pointer_cast<Edit>(shared_from_this());
    // The session is captured when the request starts, not when it answers.
    return [weak, session = session_, apply = std::move(apply)](std::optional<Picture> picture, std::optional<Error>) {
        auto self = weak.lock();
        // Answers that arrive after the screen closed, from an earlier showing, or after Edit is
        // gone are dropped without touching the overlay.
        if (!self || !self->isOpen_ || self->session_ != session)
            return;
        // With overlapping requests, pending_ goes 2, then 1 (loader stays), then 0, and only then
        // is the loader hidden. It never drops below 0.
        self->pending_ = std::max(0, self->pending_ - 1);
        if (self->pending_ == 0)
            self->hideOverlay();
        // apply runs for failures too, receiving none and presenting the alert. The error argument
        // is not used.
        apply(*self, std::move(picture));
    };
}

void Edit::upscale()
{
    auto picture = shownPicture();
    if (!picture)
        return;
    service_.enhanceImage(*picture, startRequest([](Edit& self, std::optional<Picture> answer) {
        // A failed re-encode is reported the same way as a failed upscale.
        auto result = answer ? reencoded(*answer) : std::nullopt;
        if (!result) {
            self.presentFailure("Error", "Image upscale failed!");
            return;
        }
        self.show(*result);
        // The open image list becomes this result alone.
        self.app_.openImageValue->images = {*result};
        self.app_.edit->addEdit(*result);
        self.refreshState();
    }));
}

void Edit::fixFace()
{
    auto picture = shownPicture();
    if (!picture)
        return;
    // A target size means the picture must be shrunk first; none means it is sent as it is.
    auto target = edit::faceRestorationSize(picture->size());
    if (!target) {
        sendFixFace(*picture);
        return;
    }
    auto alert = AlertController::make("Scaling down", "Image will be scaled down when using fix face.");
    alert->addAction("Cancel", AlertAction::Style::Cancel);
    std::weak_ptr<Edit> weak = std::static_pointer_cast<Edit>(shared_from_this());
    // The picture and the size are captured by value, so Continue resizes the picture as it was
    // when the alert opened. Nothing is sent if the screen has closed meanwhile.
    alert->addAction("Continue", AlertAction::Style::Default, [weak, original = *picture, size = *target](AlertAction&) {
        if (auto self = weak.lock(); self && self->isOpen_)
            self->sendFixFace(PartialConvolution::shared().resizeImage(original, size.width, size.height));
    });
    present(alert, true);
}

void Edit::sendFixFace(const Picture& picture)
{
    service_.restoreFace(picture, startRequest([](Edit& self, std::optional<Picture> answer) {
        if (!answer || answer->isEmpty()) {
            self.presentFailure("Failed", "Image fix face failed!");
            return;
        }
        self.show(*answer);
        self.app_.openImageValue->images = {*answer};
        self.app_.edit->addEdit(*answer);
        self.refreshState();
    }));
}

void Edit::brushDidFinish(const PathRef& maskPath)
{
    // No stroke yet, or a touch that lifted without painting: nothing to remove. (An
    // all-white mask would only bring back a lossy copy of the same picture.)
    if (!maskPath || maskPath->isEmpty())
        return;
    auto picture = shownPicture();
    if (!picture)
        return;
    // The mask is rendered at crop's size in points, the space the path is in.
    const Rect crop = brushFlow->crop->frame();
    Picture mask = renderMask(*maskPath, crop.width(), crop.height());
    service_.removeObject(*picture, mask, startRequest([](Edit& self, std::optional<Picture> answer) {
        if (!answer || answer->isEmpty()) {
            self.presentFailure("Failed", "Object remove failed!");
            return;
        }
        self.show(*answer);
        auto& entries = self.app_.edit->imagesEdit;
        // Entries marked isUndo are removed before the new edit is added. Upscale and fix face add
        // their results without removing any.
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const EditValue::Edit& e) { return e.isUndo; }),
                      entries.end());
        // The recorded edit is the quality-100 JPEG round trip, while the screen shows the raw
        // answer. A failed decode records an empty Picture, and a failed encode records nothing.
        if (auto jpeg = answer->jpegData(100)) {
            auto decoded = Picture::decode(*jpeg, 1.0);
            self.app_.edit->addEdit(decoded ? *decoded : Picture());
        }
        self.refreshState();
    }));
}

void Edit::presentFailure(const std::string& title, const std::string& message)
{
    auto alert = AlertController::make(title, message);
    alert->addAction("OK", AlertAction::Style::Cancel);
    present(alert, true);
}

// --- undo and redo ---

void Edit::undo()
{
    app_.edit->undoEdit();
    // When no edit is current after undoing, the model's opening image is shown again.
    if (auto current = app_.edit->currentEdit())
        show(*current);
    else
        show(model->image.value_or(Picture()));
    refreshState();
}

void Edit::redo()
{
    app_.edit->redoEdit();
    // When redo leaves no current edit, the shown picture stays as it is.
    if (auto current = app_.edit->currentEdit())
        show(*current);
    refreshState();
}

// --- overlay ---

void Edit::showOverlay()
{
    const auto& root = view();
    View::performWithoutAnimation([&] {
        // The loader covers the whole root view and is set up without animation, so it appears in
        // place at full alpha.
        loader_->setFrame({0, 0, root->bounds().width(), root->bounds().height()});
        loader_->size = kLoaderSize;
        loader_->start();
        loader_->setAlpha(1);
    });
    root->addSubview(loader_);
}

void Edit::hideOverlay()
{
    fadeOut(loader_);
}

void Edit::fadeOut(const std::shared_ptr<Loader>& loader)
{
    std::weak_ptr<Loader> weak = loader;
    // The completion checks for alpha 0, so a loader shown again by showOverlay during the fade
    // stays on screen.
    View::animate(kSpringDuration, 0, 1.0, 0, {}, [&] { loader->setAlpha(0); }, [weak](bool) {
        // Off the screen once faded, unless it was raised again meanwhile.
        if (auto loader = weak.lock(); loader && loader->alpha() == 0)
            loader->removeFromSuperview();
    });
}

// --- brush size ---

void Edit::sizeChange()
{
    EditLayout* views = layout();
    if (!views)
        return;
    std::shared_ptr<Button> button = views->sizeB;
    const std::shared_ptr<View>& root = view();
    std::weak_ptr<Edit> weak = std::static_pointer_cast<Edit>(shared_from_this());
    // The second callback places the preview at the size the slider opened with, then fades it in.
    const double opened = model->brushValue.size;
    auto placePreview = [weak](double size) {
        if (auto self = weak.lock())
            self->placeSizePreview(size);
    };
    auto slider = std::make_shared<SliderView>();
    sizeSlider_ = slider;
    root->addSubview(slider);
    slider->present(
        *root, button, false, true,
        [weak, placePreview](double x) {
            auto self = weak.lock();
            if (!self)
                return;
            if (Button* b = self->sizeB())
                b->setTitle(edit::brushSizeTitle(x));
            self->model->brushValue.size = x;
            View::performWithoutAnimation([&] { placePreview(x); });
        },
        [weak, placePreview, opened] {
            auto self = weak.lock();
            if (!self)
                return;
            View::performWithoutAnimation([&] { placePreview(opened); });
            View::animate(kSpringDuration, 0, 1.0, 0, {}, [&] { self->sizePreview->setAlpha(1); });
        },
        kSliderOffset, kSliderLength, model->brushValue.size,
        [weak](double) {
            auto self = weak.lock();
            if (!self)
                return;
            std::weak_ptr<View> preview = self->sizePreview;
            View::animate(kSpringDuration, 0, 1.0, 0, {}, [&] { self->sizePreview->setAlpha(0); }, [preview](bool) {
                if (auto p = preview.lock())
                    p->setTransform(AffineTransform::identity());
            });
        });
}

// A circle of the brush diameter beside the size button, in the root view's coordinates.
void Edit::placeSizePreview(double size)
{
    EditLayout* views = layout();
    if (!views || !views->sizeB->superview() || !sizePreview->superview())
        return;
    const Rect b = views->sizeB->frame();
    // The preview's centre is kPreviewRight past the button's right edge and kPreviewAbove above
    // its top. It is converted from the button's superview into the preview's.
    Point centre = views->sizeB->superview()->convert(Point{b.maxX() + kPreviewRight, b.minY() - kPreviewAbove},
                                                       sizePreview->superview());
    // For example, size 0.5 gives a 42.5-point frame with corner radius 21.25, which makes a
    // circle.
    const double d = BrushFlow::diameter(size);
    sizePreview->setFrame({centre.x - d / 2, centre.y - d / 2, d, d});
    sizePreview->layer().setCornerRadius(d / 2);
}

void Edit::stepBrushSize(int steps)
{
    const double size = edit::steppedBrushSize(model->brushValue.size, steps);
    // At a limit the stepped size equals the current one, and nothing changes.
    if (size == model->brushValue.size)
        return;
    model->brushValue.size = size;
    if (Button* b = sizeB())
        b->setTitle(edit::brushSizeTitle(size));
    if (auto slider = sizeSlider_.lock(); slider && slider->superview() && !slider->isClosing()) {
        // The knob sits at the fraction along the track.
        const double length = slider->progress->bounds().width();
        // The knob moves by the track width times the change. For example, a 200-point track going
        // from 0.5 to 0.6 moves it 20 points. This must come before setPercent, because it reads
        // the old percent.
        slider->drager->setFrame(slider->drager->frame().offsetBy(length * (size - slider->percent), 0));
        slider->setPercent(size);
        View::performWithoutAnimation([&] { placeSizePreview(size); });
    }
}

// --- shortcuts ---

void Edit::copyPicture()
{
    auto picture = shownPicture();
    // A failed copy shows no toast.
    if (!picture || !copyPictureToClipboard(*services_.pasteboard(), *picture, pictureMetadata_).ok())
        return;
    showToast(kCopiedToast, *view());
}

bool Edit::performKeyCommand(const KeyChord& chord)
{
    EditLayout* views = layout();
    // Only the front screen handles keys; answering false leaves the chord to others.
    if (!views || !isFrontScreen(*this))
        return false;
    if (chord == keyChord("Escape")) {
        // An open pop-up sits in front and takes Escape itself; while one is still on
        // screen (closing), the screen waits.
        auto menu = enhanceMenu_.lock();
        auto slider = sizeSlider_.lock();
        const bool popUpShown = (menu && menu->superview()) || (slider && slider->superview() && !slider->isClosing());
        if (!popUpShown && canPress(*views->closeB))
            close();
        // Escape is always consumed, even when the screen does nothing with it.
        return true;
    }
    if (chord == keyChord("Ctrl+C")) {
        copyPicture();
        return true;
    }
    // The buttons are covered while a tool request runs, and closed when there is nothing to do.
    if (chord == keyChord("Ctrl+Z")) {
        // No undo while a request is pending, so an answer cannot land on a different current
        // edit.
        if (pending_ == 0 && canPress(*views->undoB))
            undo();
        return true;
    }
    if (chord == keyChord("Ctrl+Shift+Z")) {
        if (pending_ == 0 && canPress(*views->redoB))
            redo();
        return true;
    }
    if (chord == keyChord("[") || chord == keyChord("]")) {
        // The size steps only while a picture is shown, but the chord is consumed either way.
        if (shownPicture())
            stepBrushSize(chord == keyChord("]") ? 1 : -1);
        return true;
    }
    return false;
}

// --- leaving ---

void Edit::done()
{
    // The open image becomes the shown picture, or none when nothing is shown.
    app_.openImageValue->images = {shownPicture()};
    notes::post(notes::editDone);
    showOverlay();
    // The screen may be gone when the dismissal ends; the overlay is the app's.
    dismiss(true, [loader = loader_] { fadeOut(loader); });
}

void Edit::close()
{
    // Closing leaves openImageValue unchanged and posts no editDone, unlike done.
    dismiss(true);
}

} // namespace qm
