#pragma once
// Small look helpers the pages share: the gradient slider's colours, labels in the app's
// type scale, and fitting a picture's proportions into a frame.

#include "platform/views/Label.h"
#include "ui/sliders/SliderGradient.h"

#include <memory>
#include <string>
#include <string_view>

namespace qm::page_style {

// A label in a palette colour and an app font.
std::shared_ptr<Label> label(std::string text, std::string_view font, double size, std::string_view color);
// Gradient thumb and fill on a dark track.
void styleSlider(SliderGradient& slider);
// The largest rectangle of `aspect`'s proportions that fits in `bounds`, centred; an empty
// rectangle at the centre when either size is empty.
Rect fitCentered(Size aspect, const Rect& bounds);

} // namespace qm::page_style
