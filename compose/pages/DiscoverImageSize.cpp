/*
 * Maps the width and height lists of the composition's image size onto two snapping sliders, one
 * stop per entry. viewDidLoad makes the page the sliders' delegate and sets their stop counts, and
 * viewWillAppear places each slider at its list's selection, once. Each slider change writes the
 * stop back as the list's indexSelect, posts discoverImageSize and refreshes the labels and the
 * preview aspect. Accessors answer null until the layout exists.
 */
#include "compose/pages/DiscoverImageSize.h"

#include "app/Notifications.h"

#include <cmath>
#include <string>

namespace qm {

namespace {

// The entry at the list's choice; none when the choice lies outside the list.
std::optional<double> chosen(const Datas<double>& list)
{
    // A negative index or one past the end yields nothing, and refresh then leaves the labels as
    // they were.
    if (list.indexSelect < 0 || static_cast<size_t>(list.indexSelect) >= list.trueDatas.size())
        return std::nullopt;
    return list.trueDatas[static_cast<size_t>(list.indexSelect)];
}

// The cast truncates toward zero, so 1024.7 shows as "1024".
std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

} // namespace

DiscoverImageSize::DiscoverImageSize(std::shared_ptr<DiscoverValue> discover) : model(std::move(discover)) {}

DiscoverImageSize::~DiscoverImageSize() = default;

namespace {
// A view of the layout, or none before the view loads.
template <class Part>
Part* partOf(DiscoverImageSizeLayout* layout, std::shared_ptr<Part> const DiscoverImageSizeLayout::*member)
{
    // Reads the named shared member through a pointer to member.
    return layout ? (layout->*member).get() : nullptr;
}
} // namespace

SliderGradient* DiscoverImageSize::widthSlider() const { return partOf(sizeLayout(), &DiscoverImageSizeLayout::widthSlider); }
SliderGradient* DiscoverImageSize::heightSlider() const { return partOf(sizeLayout(), &DiscoverImageSizeLayout::heightSlider); }
Label* DiscoverImageSize::widthText() const { return partOf(sizeLayout(), &DiscoverImageSizeLayout::widthText); }
Label* DiscoverImageSize::heightText() const { return partOf(sizeLayout(), &DiscoverImageSizeLayout::heightText); }
Label* DiscoverImageSize::consumeText() const { return partOf(sizeLayout(), &DiscoverImageSizeLayout::consumeText); }
View* DiscoverImageSize::preview() const { return partOf(sizeLayout(), &DiscoverImageSizeLayout::preview); }
View* DiscoverImageSize::previewSize() const { return partOf(sizeLayout(), &DiscoverImageSizeLayout::previewSize); }

int DiscoverImageSize::indexFor(const SliderGradient& slider)
{
    // With fewer than two stops, every position maps to index 0.
    if (slider.valueSnapCount < 2)
        return 0;
    // A stop must not read one less through rounding error.
    return static_cast<int>(std::floor(slider.value() * (slider.valueSnapCount - 1) + 1e-9));
}

std::shared_ptr<DiscoverPopPageLayout> DiscoverImageSize::makeLayout()
{
    auto layout = std::make_shared<DiscoverImageSizeLayout>();
    layout_ = layout;
    return layout;
}

void DiscoverImageSize::viewDidLoad()
{
    DiscoverPopPage::viewDidLoad();
    auto* layout = sizeLayout();
    if (!layout)
        return;
    auto self = std::static_pointer_cast<DiscoverImageSize>(shared_from_this());
    const auto& [widths, heights] = model->value->imageSize;
    layout->widthSlider->delegate = std::shared_ptr<SliderGradientDelegate>(self);
    layout->heightSlider->delegate = std::shared_ptr<SliderGradientDelegate>(self);
    // One stop per entry, so a stop is an index into the list.
    layout->widthSlider->valueSnapCount = static_cast<int>(widths->trueDatas.size());
    layout->heightSlider->valueSnapCount = static_cast<int>(heights->trueDatas.size());
    refresh(false);
}

void DiscoverImageSize::viewWillAppear(bool animated)
{
    DiscoverPopPage::viewWillAppear(animated);
    // Placement happens only on the first appearance; later appearances keep the sliders where the
    // user left them.
    if (didAppear_)
        return;
    didAppear_ = true;
    auto* layout = sizeLayout();
    if (!layout)
        return;
    const auto& [widths, heights] = model->value->imageSize;
    auto place = [](SliderGradient& slider, const Datas<double>& list) {
        const double stops = static_cast<double>(list.trueDatas.size()) - 1;
        // With 5 entries and indexSelect 2, f is 2/4 = 0.5 and baseValuex10 is 5; a list with one
        // entry gives 0.
        const double f = stops > 0 ? list.indexSelect / stops : 0;
        // The slider takes its value on first drawing too.
        slider.baseValuex10 = 10 * f;
        View::performWithoutAnimation([&] { slider.setValue(f); });
    };
    place(*layout->widthSlider, *widths);
    place(*layout->heightSlider, *heights);
}

void DiscoverImageSize::sliderChanged(SliderGradient& slider)
{
    auto* layout = sizeLayout();
    if (!layout)
        return;
    auto& [widths, heights] = model->value->imageSize;
    // Any slider other than the width slider writes to the height list.
    Datas<double>& list = &slider == layout->widthSlider.get() ? *widths : *heights;
    if (list.trueDatas.empty())
        return;
    // The min keeps the index inside the list, even if the slider has more stops than the list has
    // entries.
    list.indexSelect = std::min(indexFor(slider), static_cast<int>(list.trueDatas.size()) - 1);
    notes::post(notes::discoverImageSize);
    refresh(true);
}

void DiscoverImageSize::refresh(bool animated)
{
    auto* layout = sizeLayout();
    if (!layout)
        return;
    const auto& [widths, heights] = model->value->imageSize;
    const auto w = chosen(*widths);
    const auto h = chosen(*heights);
    // If either choice is missing, nothing is updated.
    if (!w || !h)
        return;
    layout->widthText->setText(whole(*w));
    layout->heightText->setText(whole(*h));
    layout->consumeText->setText(whole(*w) + "x" + whole(*h));
    layout->previewAspect = {*w, *h};
    layout->setNeedsLayout();
    if (animated)
        View::animate(kPreviewDuration, 0, 1.0, 0, AnimationOptions{}, [layout] { layout->layoutIfNeeded(); });
}

} // namespace qm
