#pragma once
// Gallery blocks of the self-running animations and the shared loading overlay.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeAnimationSections(GalleryContext& context);

} // namespace qm::demo
