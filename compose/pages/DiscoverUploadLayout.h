#pragma once
// The input picture page's sheet: a frame that shows either the empty state (upload
// icon, "Choose a picture") or the chosen picture with "Remove", and under it the image
// strength slider with its percentage.

#include "compose/pages/DiscoverPopPageLayout.h"
#include "platform/views/ImageView.h"
#include "ui/sliders/SliderGradient.h"

namespace qm {

class DiscoverUploadLayout : public DiscoverPopPageLayout {
public:
    static constexpr double kPictureHeight = 236;
    static constexpr double kRowHeight = 28;
    static constexpr double kSliderHeight = 36;
    static constexpr double kPillHeight = 40;

    DiscoverUploadLayout();

    // The dark frame both states share.
    const std::shared_ptr<View> pictureFrame = std::make_shared<View>();
    // Shown while there is no input picture.
    const std::shared_ptr<View> empty = std::make_shared<View>();
    const std::shared_ptr<ImageView> emptyIcon = std::make_shared<ImageView>();
    const std::shared_ptr<Button> uploadB;
    // Shown while there is one.
    const std::shared_ptr<View> uploaded = std::make_shared<View>();
    const std::shared_ptr<View> imagePreview = std::make_shared<View>();
    const std::shared_ptr<ImageView> imageView = std::make_shared<ImageView>();
    const std::shared_ptr<Button> removeInputB;

    const std::shared_ptr<Label> strengthTitle;
    const std::shared_ptr<Label> strengthText;
    const std::shared_ptr<SliderGradient> slider = std::make_shared<SliderGradient>();
    const std::shared_ptr<Label> strengthHint;

    // The proportions of the picture shown; the picture view fits them inside
    // `imagePreview`, centred. Set, then lay out (inside an animation to glide).
    Size pictureAspect{1, 1};

protected:
    double preferredContentHeight(double width) const override;
    void layoutContent(const Rect& bounds) override;
};

} // namespace qm
