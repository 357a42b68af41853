#pragma once
// Decoding uploaded pictures (bounded) and encoding answers as JPEG.

#include "platform/foundation/Result.h"
#include "server/RgbImage.h"

#include <string>
#include <string_view>

namespace qm::server {

// Any format the app reads; refuses pictures beyond the app's own bounds
// (16384 per side, 64 megapixels) before decoding them.
Result<RgbImage> decodePicture(std::string_view bytes);

// True when a header read failed because the declared size is beyond the bounds.
bool refusedAsTooLarge(const Error& headerError);

// Empty only when the picture is empty.
std::string encodeJpeg(const RgbImage& image);
// Lossless, for masks handed on to another server.
std::string encodePng(const RgbImage& image);

} // namespace qm::server
