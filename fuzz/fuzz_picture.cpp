// Feeds arbitrary bytes to the picture decoders (header probe, full decode, and the
// file-backed path's header reader) and checks the size bounds hold on success.
#include "platform/graphics/Picture.h"

#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The same bytes as a file: the lazy reader takes its header through its own windows.
void readAsFile(std::span<const std::uint8_t> bytes, const std::optional<qm::ImageHeader>& header)
{
    static const int fd = memfd_create("fuzz-picture", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
        return;
    auto lazy = qm::Picture::fromFile("/proc/self/fd/" + std::to_string(fd));
    // Whatever the windows saw, the file's header is the one the whole bytes give.
    if (lazy.ok() != header.has_value())
        std::abort();
    if (lazy && (lazy->pixelWidth() != header->width || lazy->pixelHeight() != header->height))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    auto header = qm::readImageHeader(bytes);
    if (header && !qm::pictureDimensionsAllowed(header->width, header->height))
        std::abort();
    readAsFile(bytes, header ? std::optional<qm::ImageHeader>(*header) : std::nullopt);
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
