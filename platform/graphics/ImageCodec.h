#pragma once
// Picture file formats: sniffing, header probing, decoding to Cairo ARGB32 (premultiplied)
// and encoding. Input is untrusted: sizes are checked before any pixel buffer exists.

#include "platform/foundation/Result.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qm {

enum class ImageFormat { unknown, jpeg, png, webp, gif };

// Largest picture accepted from outside: per side and in total.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 64LL * 1024 * 1024;
bool pictureDimensionsAllowed(std::int64_t width, std::int64_t height);

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Format from the leading magic bytes; file names are never consulted.
ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes);

struct ImageHeader {
    ImageFormat format = ImageFormat::unknown;
    int width = 0;       // as displayed, after the EXIF orientation
    int height = 0;
    int orientation = 1; // EXIF orientation 1…8 (JPEG only)
};

// Error code of readImageHeader when the bytes stop before the header does.
inline constexpr int kNeedMoreData = 1;

// Reads only as far as the size (and orientation); rejects oversized pictures.
Result<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes);

// Decodes the whole picture (first frame of a GIF) with the orientation applied.
Result<SurfaceHandle> decodeImage(std::span<const std::uint8_t> bytes);

// JPEG with 4:4:4 chroma; transparent pixels come out as if laid on black.
Result<std::vector<std::uint8_t>> encodeJPEG(cairo_surface_t* surface, int quality = 100);

// Chroma resolution of an encoded JPEG: full (4:4:4) or halved both ways (4:2:0).
enum class JpegChroma { full, half };

// Packed 8-bit RGB rows (width * height * 3 bytes) without a Cairo surface in between.
Result<std::vector<std::uint8_t>> encodeJPEGFromRGB(std::span<const std::uint8_t> rgb, int width, int height,
                                                    int quality, JpegChroma chroma);
Result<std::vector<std::uint8_t>> encodePNG(cairo_surface_t* surface);

} // namespace qm
