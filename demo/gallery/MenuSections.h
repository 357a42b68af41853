#pragma once
// The gallery's blocks for the drop-down menus, alerts and the toast: buttons that open
// each one live over the page.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeMenuSections(GalleryContext& context);

} // namespace qm::demo
