#pragma once
// Walks a JPEG's marker segments up to the first scan to find the frame size and the
// EXIF orientation, without decoding anything. Every read is bounds-checked.

#include "platform/foundation/Result.h"

#include <cstdint>
#include <span>

namespace qm {

struct JpegFrameInfo {
    int width = 0;       // as stored (before orientation)
    int height = 0;
    int orientation = 1; // 1…8; 1 when absent or invalid
};

// Fails with code kNeedMoreData (ImageCodec.h) when the bytes end before the frame header.
Result<JpegFrameInfo> scanJpegHeader(std::span<const std::uint8_t> bytes);

// The orientation tag of an APP1 payload that starts with "Exif\0\0"; 1 when there is none.
int exifOrientation(std::span<const std::uint8_t> app1Payload);

} // namespace qm
