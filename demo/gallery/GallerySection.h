#pragma once
// One titled block of the component gallery: a live component and the height it needs.
// Each component family contributes its blocks through a `make...Sections` function.

#include "platform/views/View.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {
class ViewController;
}

namespace qm::demo {

struct GallerySection {
    std::string title;          // shown above the block; the block's restoration identifier
    std::shared_ptr<View> view; // given the page width (less margins) and `height`
    double height = 0;
};

// What a section may use from the page that shows it.
struct GalleryContext {
    ViewController* host = nullptr; // presents alerts and menus; outlives the sections
    double width = 0;               // width a section's view gets, in points
};

using GallerySectionFactory = std::vector<GallerySection> (*)(GalleryContext&);

} // namespace qm::demo
