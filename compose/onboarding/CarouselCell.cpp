#include "compose/onboarding/CarouselCell.h"

#include "platform/graphics/Palette.h"

namespace qm {

CarouselCell::CarouselCell() { load(); }

void CarouselCell::load()
{
    if (didLoad_)
        return;
    didLoad_ = true;
    imageV->layer().setCornerRadius(kCornerRadius);
    imageV->layer().setContinuousCorners(true);
    imageV->setContentMode(ContentMode::AspectFill);
    imageV->setClipsToBounds(true);
    // What shows where a sample picture is missing.
    imageV->setBackgroundColor(paletteColor("Block 2"));
    imageV->setUserInteractionEnabled(false);
    addSubview(imageV);
}

void CarouselCell::draw(const Rect& rect)
{
    CollectionViewCell::draw(rect);
    load();
}

void CarouselCell::layoutSubviews()
{
    // Bounds and centre, not the frame: the picture may be scaled down about its middle.
    imageV->setBounds({0, 0, bounds().size.width, bounds().size.height});
    imageV->setCenter(bounds().center());
}

void CarouselCell::configure(const Picture& picture)
{
    load();
    imageV->setImage(picture);
}

void CarouselCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // A neighbour's smaller picture does not travel with the cell to another item.
    imageV->setTransform(AffineTransform::identity());
}

} // namespace qm
