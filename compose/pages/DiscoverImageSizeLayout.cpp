/*
 * Builds and places the output size sheet's content: two rows, each with a title, a right-aligned
 * value and a styled slider, then a framed area in which a box shows the chosen aspect. The
 * constructor styles and nests the views once. layoutContent stacks the rows from the top of
 * `content` and gives the preview frame whatever height is left, up to kPreviewHeight. The box is
 * refitted to previewAspect on every pass, so a caller sets previewAspect and then lays out to
 * move it.
 */
#include "compose/pages/DiscoverImageSizeLayout.h"

#include "compose/pages/PageStyle.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm {

DiscoverImageSizeLayout::DiscoverImageSizeLayout()
    : DiscoverPopPageLayout("imageSize", "Image size"),
      widthTitle(page_style::label("Width", "Gelion-Medium", 16, "White")),
      widthText(page_style::label("", "Gelion-SemiBold", 16, "Label")),
      heightTitle(page_style::label("Height", "Gelion-Medium", 16, "White")),
      heightText(page_style::label("", "Gelion-SemiBold", 16, "Label")),
      consumeText(page_style::label("", "Gelion-SemiBold", 15, "Gray70"))
{
    // Distinct identifiers let each slider be told apart by its restoration identifier.
    widthSlider->setRestorationIdentifier("widthSlider");
    heightSlider->setRestorationIdentifier("heightSlider");
    for (auto* text : {widthText.get(), heightText.get()})
        text->setTextAlignment(TextAlignment::Right);
    for (auto* slider : {widthSlider.get(), heightSlider.get()})
        page_style::styleSlider(*slider);

    previewFrame->setBackgroundColor(paletteColor("Black"));
    previewFrame->layer().setCornerRadius(16);
    previewFrame->layer().setContinuousCorners(true);
    previewFrame->layer().setBorderWidth(1);
    previewFrame->layer().setBorderColor(paletteColor("Stroke"));
    // With interaction off, touches on the preview area are not handled by the frame or by the
    // views inside it.
    previewFrame->setUserInteractionEnabled(false);
    previewFrame->addSubview(previewSize);
    preview->setBackgroundColor(paletteColor("Block"));
    preview->layer().setCornerRadius(8);
    preview->layer().setContinuousCorners(true);
    preview->layer().setBorderWidth(1);
    preview->layer().setBorderColor(paletteColor("Gray30"));
    // Index 0 puts the box under consumeText, which is added after it, so the size text draws on
    // top of the box.
    previewSize->insertSubview(preview, 0);
    consumeText->setTextAlignment(TextAlignment::Center);
    previewSize->addSubview(consumeText);

    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{
             widthTitle, widthText, widthSlider, heightTitle, heightText, heightSlider, previewFrame})
        content->addSubview(view);
}

double DiscoverImageSizeLayout::preferredContentHeight(double) const
{
    // The width is ignored: 2 × (28 + 36 + 12) + 176 = 328.
    return 2 * (kRowHeight + kSliderHeight + 12) + kPreviewHeight;
}

void DiscoverImageSizeLayout::layoutContent(const Rect& b)
{
    const double inner = b.size.width - 2 * kSideMargin;
    double y = 0;
    auto row = [&](Label& title, Label& value, SliderGradient& slider) {
        // Title and value share a row 60/40. For example, a 375-wide sheet gives inner 343, so the
        // title is 205.8 wide and the value is 137.2.
        title.setFrame({kSideMargin, y, inner * 0.6, kRowHeight});
        value.setFrame({kSideMargin + inner * 0.6, y, inner * 0.4, kRowHeight});
        y += kRowHeight;
        slider.setFrame({kSideMargin, y, inner, kSliderHeight});
        y += kSliderHeight + 12;
    };
    row(*widthTitle, *widthText, *widthSlider);
    row(*heightTitle, *heightText, *heightSlider);
    // Clamped at zero so a short content area never gives the frame a negative height; with 328 of
    // room, y is 152 here and the frame gets the full 176.
    const double room = std::max(0.0, b.size.height - y);
    previewFrame->setFrame({kSideMargin, y, inner, std::min(room, kPreviewHeight)});
    // A margin inside the frame, so the widest box still shows its own edge.
    previewSize->setFrame(previewFrame->bounds().insetBy(12, 12));
    preview->setFrame(page_style::fitCentered(previewAspect, previewSize->bounds()));
    // The text takes the box's frame, so the size is centred on the box wherever the aspect puts
    // it.
    consumeText->setFrame(preview->frame());
}

} // namespace qm
