#include "library/browse/CardPictures.h"

#include <cmath>

namespace qm {

Picture CardPictures::scaled(const Picture& picture, int pixelWidth)
{
    if (picture.isEmpty() || pixelWidth <= 0 || picture.pixelWidth() <= pixelWidth)
        return picture;
    // A file-backed picture is decoded into a copy of its own, so the history's picture
    // never keeps its full pixels.
    Picture decoded = picture;
    if (!picture.isDecoded() && picture.sourcePath()) {
        auto copy = Picture::decodeFile(*picture.sourcePath(), picture.scale());
        if (!copy)
            return picture;
        decoded = *copy;
    }
    if (!decoded.bitmap())
        return picture;
    const Size size = picture.size();
    const double scale = double(pixelWidth) / size.width;
    Picture card = Picture::draw(size, scale, [&](cairo_t* cr) { decoded.drawIn(cr, {0, 0, size.width, size.height}); });
    return card.isEmpty() ? picture : card;
}

Picture CardPictures::forCard(const Picture& picture, int pixelWidth)
{
    if (picture.isEmpty() || pixelWidth <= 0 || picture.pixelWidth() <= pixelWidth)
        return picture;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->pixelWidth == pixelWidth && it->source.isSameAs(picture)) {
            entries_.splice(entries_.begin(), entries_, it);
            return it->card;
        }
    }
    Picture card = scaled(picture, pixelWidth);
    entries_.push_front({picture, pixelWidth, card});
    while (entries_.size() > capacity_)
        entries_.pop_back();
    return card;
}

} // namespace qm
