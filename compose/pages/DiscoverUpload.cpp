#include "compose/pages/DiscoverUpload.h"

#include "app/Notifications.h"
#include "library/store/PictureSettings.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/views/AlertController.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/views/Gestures.h"
#include "platform/window/SystemServices.h"
#include "ui/menus/AlertView.h"
#include "ui/styled/TapHighlight.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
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

Size DiscoverUpload::storedSize(Size picked)
{
    if (picked.width <= 0 || picked.height <= 0)
        return {};
    // Scaling the longer side by 600 / shorter keeps whole sizes whole (3000 x 2000 gives
    // exactly 900 x 600), which a rounded scale factor would not.
    if (picked.width <= picked.height)
        return {kShorterSide, picked.height * kShorterSide / picked.width};
    return {picked.width * kShorterSide / picked.height, kShorterSide};
}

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
}

void DiscoverUpload::showStrength(double value)
{
    auto* layout = uploadLayout();
    if (!layout)
        return;
    const double strength = std::clamp(value, 0.0, 1.0);
    layout->slider->baseValuex10 = 10 * strength;
    View::performWithoutAnimation([&] { layout->slider->setValue(strength); });
    layout->strengthText->setText(percentText(strength));
}

void DiscoverUpload::upload()
{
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
    if (!file)
        return; // cancelled: nothing changes
    auto picture = Picture::decodeFile(*file);
    if (!picture || !setPicture(picture.value())) {
        // The dialog is gone by now, so say why nothing happened.
        if (isViewLoaded())
            showToast(kUnreadableMessage, *view());
        return;
    }
    offerCarriedSettings(*file);
}

void DiscoverUpload::offerCarriedSettings(const std::filesystem::path& file)
{
    // Larger files were no picture to take anyway.
    constexpr size_t kMaxFile = 64u * 1024 * 1024;
    auto bytes = readFileBounded(file, kMaxFile);
    if (!bytes || !isViewLoaded())
        return;
    auto settings = pictureSettings(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!settings)
        return;
    const std::string prompt = settings->info.string("prompt").value_or("");
    auto alert = AlertController::make("This picture carries its settings",
                                       prompt.empty() ? std::string() : "\u201C" + prompt + "\u201D");
    alert->addAction("Not now", AlertAction::Style::Cancel);
    std::weak_ptr<DiscoverUpload> weak = std::static_pointer_cast<DiscoverUpload>(shared_from_this());
    alert->addAction("Use its settings", AlertAction::Style::Default, [weak, info = settings->info](AlertAction&) {
        auto page = weak.lock();
        if (!page)
            return;
        // The picture just taken stays the input.
        page->model->value->apply(info, page->model->value->imageInput);
        page->showStrength(page->model->value->imageStrength);
    });
    present(std::move(alert), true);
}

bool DiscoverUpload::setPicture(const Picture& picture)
{
    const Size picked = picture.size();
    if (picked.width <= 0 || picked.height <= 0 || !picture.bitmap())
        return false;
    const Size stored = storedSize(picked);
    const Picture resized = stored == picked ? picture : resizer_.resizeImage(picture, stored.width, stored.height);
    // Proportions too extreme to draw at that size give no pixels: not taken.
    if (resized.isEmpty() || !resized.bitmap())
        return false;
    model->value->imageInput = resized;
    show(resized, true);
    notes::post(notes::discoverInputImage);
    return true;
}

void DiscoverUpload::clear()
{
    model->value->imageInput.reset();
    notes::post(notes::discoverInputImage);
    show(std::nullopt, true);
}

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

void DiscoverUpload::sliderChanged(SliderGradient& slider)
{
    model->value->imageStrength = slider.value();
    if (auto* text = strengthText())
        text->setText(percentText(slider.value()));
}

} // namespace qm
