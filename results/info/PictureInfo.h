#pragma once
// The two info texts the result and edit screens show under a picture: its size in points
// ("1024x768") and the size of its JPEG encoding ("523KB").

#include "platform/graphics/Picture.h"

#include <cstddef>
#include <optional>
#include <string>

namespace qm {

// Width and height in points, each truncated, joined by "x"; "0x0" without a picture.
std::string pictureSizeText(const std::optional<Picture>& picture);

// A byte count in whole (truncated) units of 1000: below 1001 "bytes", below 1001000 "KB",
// below 1001000000 "MB", then "GB"; number and unit without a space ("1000bytes", "1KB").
std::string byteCountText(size_t bytes);

// byteCountText of the picture's JPEG encoding at the highest quality; none without a picture
// or when it cannot be encoded.
std::optional<std::string> encodedSizeText(const std::optional<Picture>& picture);

} // namespace qm
