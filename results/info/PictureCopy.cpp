/*
 * Encodes a picture as PNG with its metadata and puts it on the pasteboard, reporting failure as a
 * Status.
 */
#include "results/info/PictureCopy.h"

#include "platform/graphics/Picture.h"
#include "platform/window/Pasteboard.h"

namespace qm {

Status copyPictureToClipboard(Pasteboard& pasteboard, const Picture& picture, const PictureMetadata& metadata)
{
    // An empty picture is refused before encoding, so the clipboard is left untouched.
    if (picture.isEmpty())
        return Error{"there is no picture to copy"};
    auto png = encodePicture(picture, ImageFormat::png, metadata);
    // An encoding failure is passed up as it is, and the pasteboard is not written.
    if (!png)
        return png.error();
    pasteboard.setImage(std::move(*png));
    return success();
}

} // namespace qm
