#pragma once
// Small look helpers the pages share: the gradient slider's colours, labels in the app's
// type scale, pill buttons, and fitting a picture's proportions into a frame.

#include "platform/views/Button.h"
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
// A secondary pill ("Block 2", "Stroke" frame) with an optional icon.
void stylePill(Button& button, std::string title, std::string_view icon = {});

} // namespace qm::page_style
