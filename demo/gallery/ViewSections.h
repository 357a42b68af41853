#pragma once
// Gallery blocks of the base views: a text view, a text field, a long collection and an
// alert that asks for a name.

#include "demo/gallery/GallerySection.h"

namespace qm::demo {

std::vector<GallerySection> makeViewSections(GalleryContext& context);

} // namespace qm::demo
