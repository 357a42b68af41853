#pragma once
// The content source of an image grid: the grid knows nothing about pictures or
// records and asks this for everything a card shows. Held weakly by the grid.

#include "platform/graphics/Geometry.h"
#include "platform/views/IndexPath.h"

#include <string>
#include <vector>

namespace qm {

class ImageCollection;
class ImageCollectionCell;
class ImageView;

class ImageCollectionDelegate {
public:
    virtual ~ImageCollectionDelegate() = default;
    // Size of the row's picture, for the card height.
    virtual Size itemImageSize(ImageCollection& grid, int row) = 0;
    // One string per text line of the card; the same count for every row of a grid.
    virtual std::vector<std::string> itemLabels(ImageCollection& grid, int row) = 0;
    virtual void itemSelected(ImageCollection& grid, const IndexPath& indexPath) = 0;
    // Puts the row's picture into the card's image view.
    virtual void loadImage(ImageCollection& grid, int row, ImageView& imageView) = 0;
    // Source-specific setup, such as the item identifier in the restoration identifier.
    virtual void configureCell(ImageCollection& grid, int row, ImageCollectionCell& cell) = 0;
};

} // namespace qm
