#pragma once
// Gallery blocks of the masonry image grid and the touch-routing views.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeGridSections(GalleryContext& context);

} // namespace qm::demo
