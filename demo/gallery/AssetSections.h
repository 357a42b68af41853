#pragma once
// The gallery's blocks for the icon set and the artwork: every icon with its name, and a
// strip of the painted pictures.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeAssetSections(GalleryContext& context);

} // namespace qm::demo
