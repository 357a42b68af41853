#pragma once
// The gallery blocks of the styled family: the palette swatches, gradient text and
// boxes, the gradient icon, styled view and button, the blur views, highlight tabs with
// their page strip, and the plain backdrop and field.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeStyledSections(GalleryContext& context);

} // namespace qm::demo
