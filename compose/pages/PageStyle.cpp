/*
 * Builds labels in an app font and palette colour, colours the gradient slider, and computes
 * aspect-fit rectangles centred in a frame.
 */
#include "compose/pages/PageStyle.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Palette.h"

#include <algorithm>

namespace qm::page_style {

std::shared_ptr<Label> label(std::string text, std::string_view font, double size, std::string_view color)
{
    auto made = std::make_shared<Label>();
    made->setText(std::move(text));
    made->setFont(FontTable::shared().font(font, size));
    made->setTextColor(paletteColor(color));
    // Labels built here take no touches, so taps pass to the views behind them.
    made->setUserInteractionEnabled(false);
    return made;
}

void styleSlider(SliderGradient& slider)
{
    slider.setThumb1st(paletteColor("Gradient_1"));
    slider.setThumb2st(paletteColor("Gradient_2"));
    slider.setTrackActive1st(paletteColor("Gradient_1"));
    slider.setTrackActive2st(paletteColor("Gradient_2"));
    slider.setTrackBackColor(paletteColor("Gray15"));
    slider.setThumbCenterColor(paletteColor("Block"));
}

Rect fitCentered(Size aspect, const Rect& bounds)
{
    // A non-positive side on either size yields a zero-size rect at the centre, which avoids a
    // division by zero below.
    if (aspect.width <= 0 || aspect.height <= 0 || bounds.size.width <= 0 || bounds.size.height <= 0)
        return {bounds.midX(), bounds.midY(), 0, 0};
    // The larger ratio is taken so both sides fit. Aspect 2:1 in 100x100 gives s = 0.02, which
    // produces 100x50 placed at y 25.
    const double s = std::max(aspect.width / bounds.size.width, aspect.height / bounds.size.height);
    const Size fitted{aspect.width / s, aspect.height / s};
    return {bounds.midX() - fitted.width / 2, bounds.midY() - fitted.height / 2, fitted.width, fitted.height};
}

} // namespace qm::page_style
