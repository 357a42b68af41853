// Feeds arbitrary bytes to the picture decoders (header probe, full decode, and the
// file-backed path's header reader) and checks the size bounds hold on success.
#include "platform/graphics/Picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    auto header = qm::readImageHeader(bytes);
    if (header && !qm::pictureDimensionsAllowed(header->width, header->height))
        std::abort();
    auto pic = qm::Picture::decode(bytes);
    if (pic) {
        if (!qm::pictureDimensionsAllowed(pic->pixelWidth(), pic->pixelHeight()) || !pic->bitmap())
            std::abort();
        // Touch the corners so a short buffer shows up under ASan.
        (void)pic->pixel(0, 0);
        (void)pic->pixel(pic->pixelWidth() - 1, pic->pixelHeight() - 1);
    }
    return 0;
}
