#pragma once
// Gallery blocks of the tag collection: one live row per mode and selection look.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeTagSections(GalleryContext& context);

} // namespace qm::demo
