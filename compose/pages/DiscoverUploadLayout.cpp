/*
 * Builds the input picture sheet and lays it out by hand. The constructor assembles a dark rounded
 * frame that holds two overlapping state views: the empty state, with an upload icon and "Choose a
 * picture", and the chosen state, with the picture preview and "Remove". Under the frame it adds
 * the strength title, the percentage, the slider and the hint. layoutContent stacks these from the
 * top of the content rect and gives both state views the frame's whole bounds. It sizes the
 * picture view from pictureAspect, so setting pictureAspect and then laying out reshapes the
 * picture.
 */
#include "compose/pages/DiscoverUploadLayout.h"

#include "compose/editing/PromptControls.h"
#include "compose/pages/PageStyle.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

DiscoverUploadLayout::DiscoverUploadLayout()
    : DiscoverPopPageLayout("upload", "Input picture"),
      uploadB(makePillButton("Choose a picture", "Plus", "uploadB")),
      removeInputB(makePillButton("Remove", "Trash", "removeInputB")),
      strengthTitle(page_style::label("Image strength", "Gelion-Medium", 16, "White")),
      strengthText(page_style::label("", "Gelion-SemiBold", 16, "Label")),
      strengthHint(page_style::label("How much of your picture the result keeps", "Gelion Regular", 13, "Gray70"))
{
    pictureFrame->setBackgroundColor(paletteColor("Black"));
    pictureFrame->layer().setCornerRadius(16);
    pictureFrame->layer().setContinuousCorners(true);
    pictureFrame->layer().setBorderWidth(1);
    pictureFrame->layer().setBorderColor(paletteColor("Stroke"));
    // Clipping makes the contents follow the frame's 16-point rounded corners.
    pictureFrame->setClipsToBounds(true);
    content->addSubview(pictureFrame);

    emptyIcon->setImage(Icons::shared().named("Upload", {40, 40}, 2));
    emptyIcon->setRenderingMode(RenderingMode::Template);
    emptyIcon->setTintColor(paletteColor("Gray70"));
    emptyIcon->setContentMode(ContentMode::Center);
    // The icon takes no touches, so a tap on it reaches the empty view under it.
    emptyIcon->setUserInteractionEnabled(false);
    empty->addSubview(emptyIcon);
    empty->addSubview(uploadB);
    // The empty view is added before the uploaded view, so the uploaded view draws above it where
    // they overlap.
    pictureFrame->addSubview(empty);

    imageView->layer().setCornerRadius(8);
    imageView->layer().setContinuousCorners(true);
    imageView->setClipsToBounds(true);
    imageView->setContentMode(ContentMode::AspectFill);
    // Interaction stays on so the chosen picture itself can receive taps.
    imageView->setUserInteractionEnabled(true);
    imageView->setRestorationIdentifier("inputImage");
    imagePreview->addSubview(imageView);
    uploaded->addSubview(imagePreview);
    uploaded->addSubview(removeInputB);
    pictureFrame->addSubview(uploaded);

    strengthText->setTextAlignment(TextAlignment::Right);
    // The hint can wrap to two lines inside its 36-point row.
    strengthHint->setNumberOfLines(2);
    slider->setRestorationIdentifier("strengthSlider");
    page_style::styleSlider(*slider);
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{strengthTitle, strengthText, slider, strengthHint})
        content->addSubview(view);
}

// The height does not depend on the width: 236 + 16 + 28 + 36 + 36 = 352.
double DiscoverUploadLayout::preferredContentHeight(double) const
{
    return kPictureHeight + 16 + kRowHeight + kSliderHeight + 36;
}

void DiscoverUploadLayout::layoutContent(const Rect& b)
{
    const double inner = b.size.width - 2 * kSideMargin;
    const double belowPicture = kRowHeight + kSliderHeight + 36 + 16;
    // The 116 points below the picture are reserved first, and the frame takes what is left,
    // capped at 236. A 352-high rect gives 236, a 300-high rect gives 184, and anything under 116
    // gives 0.
    const double pictureHeight = std::clamp(b.size.height - belowPicture, 0.0, kPictureHeight);
    pictureFrame->setFrame({kSideMargin, 0, inner, pictureHeight});
    // The frame's own bounds, with origin 0,0, so the children below are placed in frame
    // coordinates.
    const Rect area = pictureFrame->bounds();
    empty->setFrame(area);
    uploaded->setFrame(area);

    // The pill keeps its preferred width unless that would leave less than 12 points on either
    // side.
    const double uploadWidth = std::min(area.size.width - 24, pillWidth(*uploadB));
    // The icon ends 4 points above the centre and the button starts 4 below it, so the pair
    // straddles the middle with an 8-point gap.
    emptyIcon->setFrame({area.midX() - 24, area.midY() - 52, 48, 48});
    uploadB->setFrame({area.midX() - uploadWidth / 2, area.midY() + 4, uploadWidth, kPillHeight});

    const double removeWidth = pillWidth(*removeInputB);
    removeInputB->setFrame({area.midX() - removeWidth / 2, area.maxY() - 12 - kPillHeight, removeWidth, kPillHeight});
    // The preview sits 12 points from the frame and ends 12 points above Remove. For a 236-high
    // frame, Remove starts at 184, so the preview spans 12 to 172 (160 high).
    imagePreview->setFrame({12, 12, area.size.width - 24, std::max(0.0, removeInputB->frame().minY() - 24)});
    imageView->setFrame(page_style::fitCentered(pictureAspect, imagePreview->bounds()));

    double y = pictureFrame->frame().maxY() + 16;
    // The title takes 60% of the row, and the right-aligned percentage takes the other 40%.
    strengthTitle->setFrame({kSideMargin, y, inner * 0.6, kRowHeight});
    strengthText->setFrame({kSideMargin + inner * 0.6, y, inner * 0.4, kRowHeight});
    y += kRowHeight;
    slider->setFrame({kSideMargin, y, inner, kSliderHeight});
    y += kSliderHeight;
    strengthHint->setFrame({kSideMargin, y, inner, 36});
}

} // namespace qm
