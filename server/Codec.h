#pragma once
// Decoding uploaded pictures (bounded) and encoding answers as JPEG.

#include "platform/foundation/Result.h"
#include "server/RgbImage.h"

#include <string>
#include <string_view>

namespace qm::server {

inline constexpr int kMaxDecodeSide = 16384;
inline constexpr long long kMaxDecodePixels = 64LL * 1024 * 1024;

// Any format the app reads; refuses pictures beyond the bounds above.
Result<RgbImage> decodePicture(std::string_view bytes);

std::string encodeJpeg(const RgbImage& image);

} // namespace qm::server
