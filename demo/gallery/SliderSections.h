#pragma once
// The gallery blocks of the slider family: gradient and styled sliders, the pop-up slider,
// the drag-state recogniser, the gradient switch and the pop-over slider.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeSliderSections(GalleryContext& context);

} // namespace qm::demo
