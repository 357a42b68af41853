#pragma once
// The output size page's sheet: a width and a height slider with their values, and a
// frame in which a box previews the chosen aspect with its size written in it.

#include "compose/pages/DiscoverPopPageLayout.h"
#include "ui/sliders/SliderGradient.h"

namespace qm {

class DiscoverImageSizeLayout : public DiscoverPopPageLayout {
public:
    static constexpr double kRowHeight = 28;
    static constexpr double kSliderHeight = 36;
    static constexpr double kPreviewHeight = 176;

    DiscoverImageSizeLayout();

    const std::shared_ptr<Label> widthTitle;
    const std::shared_ptr<Label> widthText;
    const std::shared_ptr<SliderGradient> widthSlider = std::make_shared<SliderGradient>();
    const std::shared_ptr<Label> heightTitle;
    const std::shared_ptr<Label> heightText;
    const std::shared_ptr<SliderGradient> heightSlider = std::make_shared<SliderGradient>();
    // The dark frame around the preview area.
    const std::shared_ptr<View> previewFrame = std::make_shared<View>();
    // The area the preview fits in, centred.
    const std::shared_ptr<View> previewSize = std::make_shared<View>();
    const std::shared_ptr<View> preview = std::make_shared<View>();
    const std::shared_ptr<Label> consumeText;

    // The size the preview shows (width, height in any unit); it is drawn as large as fits
    // in `previewSize`, centred. Set it, then lay out (inside an animation to glide).
    Size previewAspect{1, 1};

protected:
    double preferredContentHeight(double width) const override;
    void layoutContent(const Rect& bounds) override;
};

} // namespace qm
