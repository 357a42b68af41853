/*
 * Runs the upload page: the user picks a picture file through the system picker, and the chosen
 * picture is resized with resizer_ and stored into model->value. The page cross-fades between its
 * empty and uploaded views to match, and the slider edits model->value->imageStrength. The page
 * listens for discoverInputImage notifications to redraw the picture and strength, and clear posts
 * one. The layout is held weakly, so each part accessor returns null before the view loads or once
 * the layout is gone.
 */
#include "compose/pages/DiscoverUpload.h"

#include "app/Notifications.h"
#include "compose/editing/InputPicture.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/Gestures.h"
#include "platform/window/SystemServices.h"
#include "ui/menus/AlertView.h"
#include "ui/styled/TapHighlight.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// Reads one of the layout's shared parts through a member pointer, giving null when the layout is
// null.
template <class Part>
Part* partOf(DiscoverUploadLayout* layout, std::shared_ptr<Part> const DiscoverUploadLayout::*member)
{
    return layout ? (layout->*member).get() : nullptr;
}
} // namespace

DiscoverUpload::DiscoverUpload(std::shared_ptr<DiscoverValue> discover, SystemServices& services,
                               const PartialConvolution& resizer)
    : model(std::move(discover)), services_(services), resizer_(resizer)
{
}

DiscoverUpload::~DiscoverUpload() = default;

View* DiscoverUpload::empty() const { return partOf(uploadLayout(), &DiscoverUploadLayout::empty); }
View* DiscoverUpload::uploaded() const { return partOf(uploadLayout(), &DiscoverUploadLayout::uploaded); }
SliderGradient* DiscoverUpload::slider() const { return partOf(uploadLayout(), &DiscoverUploadLayout::slider); }
Label* DiscoverUpload::strengthText() const { return partOf(uploadLayout(), &DiscoverUploadLayout::strengthText); }
View* DiscoverUpload::imagePreview() const { return partOf(uploadLayout(), &DiscoverUploadLayout::imagePreview); }
ImageView* DiscoverUpload::imageView() const { return partOf(uploadLayout(), &DiscoverUploadLayout::imageView); }

Size DiscoverUpload::storedSize(Size picked) { return storedInputSize(picked); }

// Clamps to 0…1, then floors after adding a tiny epsilon, so 0.29, whose product with 100 falls
// just under 29, still reads "29%"; 1.5 reads "100%" and -0.2 reads "0%".
std::string DiscoverUpload::percentText(double value)
{
    const double percent = std::floor(std::clamp(value, 0.0, 1.0) * 100 + 1e-9);
    return std::to_string(static_cast<int>(percent)) + "%";
}

std::shared_ptr<DiscoverPopPageLayout> DiscoverUpload::makeLayout()
{
    auto layout = std::make_shared<DiscoverUploadLayout>();
    layout_ = layout;
    return layout;
}

void DiscoverUpload::viewDidLoad()
{
    DiscoverPopPage::viewDidLoad();
    auto* layout = uploadLayout();
    if (!layout)
        return;
    auto self = std::static_pointer_cast<DiscoverUpload>(shared_from_this());
    std::weak_ptr<DiscoverUpload> weak = self;

    // The slider reports to the page, and shows the stored strength before any action is wired.
    layout->slider->delegate = std::shared_ptr<SliderGradientDelegate>(self);
    showStrength(model->value->imageStrength);

    layout->uploadB->addAction(ControlEvent::TouchUpInside, [weak](Control& sender, ControlEvent) {
        tapHighlight(sender);
        if (auto page = weak.lock())
            page->upload();
    });
    layout->removeInputB->addAction(ControlEvent::TouchUpInside, [weak](Control& sender, ControlEvent) {
        tapHighlight(sender);
        if (auto page = weak.lock())
            page->clear();
    });
    // A tap on the shown picture calls pickAgain; like the buttons above, it holds the page only
    // weakly.
    layout->imageView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto page = weak.lock())
            page->pickAgain();
    }));

    // A picture chosen earlier shows at once.
    const auto current = model->value->imageInput;
    if (current && !current->isEmpty())
        setPicture(*current);
    else
        show(std::nullopt, false);
    // The token is kept while the page lives; each discoverInputImage note, including the one
    // clear posts, redraws the picture and the strength from the model.
    inputToken_ = notes::observe(notes::discoverInputImage, [weak] {
        if (auto page = weak.lock()) {
            page->show(page->model->value->imageInput, true);
            page->showStrength(page->model->value->imageStrength);
        }
    });
}

void DiscoverUpload::showStrength(double value)
{
    auto* layout = uploadLayout();
    if (!layout)
        return;
    const double strength = std::clamp(value, 0.0, 1.0);
    // baseValuex10 is ten times the clamped strength, for example 4.5 for 0.45; the slider value
    // is set without animation so it jumps there.
    layout->slider->baseValuex10 = 10 * strength;
    View::performWithoutAnimation([&] { layout->slider->setValue(strength); });
    layout->strengthText->setText(percentText(strength));
}

void DiscoverUpload::upload()
{
    // picking_ blocks a second picker while one is open; the callback resets it only if the page
    // still exists.
    if (picking_ || isClosing())
        return;
    picking_ = true;
    std::weak_ptr<DiscoverUpload> weak = std::static_pointer_cast<DiscoverUpload>(shared_from_this());
    services_.picturePicker()->pick([weak](std::optional<std::filesystem::path> file) {
        if (auto page = weak.lock()) {
            page->picking_ = false;
            page->didFinishPicking(std::move(file));
        }
    });
}

void DiscoverUpload::didFinishPicking(std::optional<std::filesystem::path> file)
{
    // Without a file nothing changes; a failure to take the file shows its message as a toast, but
    // only while the view is loaded.
    if (!file)
        return; // cancelled: nothing changes
    auto taken = takeInputPictureFile(*model->value, *file, resizer_);
    if (!taken) {
        // The dialog is gone by now, so say why nothing happened.
        if (isViewLoaded())
            showToast(taken.error().message, *view());
        return;
    }
    // The stored picture is shown before any carried settings are offered.
    show(taken->stored, true);
    if (taken->carried)
        offerCarriedSettings(*taken->carried);
}

// Offered only while the view is loaded; the callback reloads the slider and percent from the
// model.
void DiscoverUpload::offerCarriedSettings(const PictureSettings& carried)
{
    if (!isViewLoaded())
        return;
    std::weak_ptr<DiscoverUpload> weak = std::static_pointer_cast<DiscoverUpload>(shared_from_this());
    qm::offerCarriedSettings(*this, model, carried, [weak] {
        if (auto page = weak.lock())
            page->showStrength(page->model->value->imageStrength);
    });
}

// Returns false and leaves the display as it was when takeInputPicture fails.
bool DiscoverUpload::setPicture(const Picture& picture)
{
    auto stored = takeInputPicture(*model->value, picture, resizer_);
    if (!stored)
        return false;
    show(*stored, true);
    return true;
}

// Resets the stored input, posts the note so observers refresh, and fades to the empty view.
void DiscoverUpload::clear()
{
    model->value->imageInput.reset();
    notes::post(notes::discoverInputImage);
    show(std::nullopt, true);
}

// Without a picture the image view keeps its old image but fades out; with one, the image and
// pictureAspect are set before the fade and relayout.
void DiscoverUpload::show(const std::optional<Picture>& picture, bool animated)
{
    auto* layout = uploadLayout();
    if (!layout)
        return;
    if (picture) {
        layout->imageView->setImage(*picture);
        layout->pictureAspect = picture->size();
    }
    const bool hasPicture = picture.has_value();
    auto apply = [layout, hasPicture] {
        layout->uploaded->setAlpha(hasPicture ? 1 : 0);
        layout->empty->setAlpha(hasPicture ? 0 : 1);
        layout->setNeedsLayout();
        layout->layoutIfNeeded();
    };
    if (animated)
        View::animate(kFitDuration, 0, 1.0, 0, AnimationOptions{}, apply);
    else
        View::performWithoutAnimation(apply);
}

// Writes the slider value straight into the model and updates the percent label, which percentText
// clamps.
void DiscoverUpload::sliderChanged(SliderGradient& slider)
{
    model->value->imageStrength = slider.value();
    if (auto* text = strengthText())
        text->setText(percentText(slider.value()));
}

} // namespace qm
