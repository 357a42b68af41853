#pragma once
// A plain 8-bit RGB pixel buffer (rows top to bottom, no padding): what the painter
// produces and what the service's image processing consumes and returns.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::server {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 3 bytes

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* row(int y) { return pixels.data() + size_t(y) * size_t(width) * 3; }
    const uint8_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width) * 3; }
};

} // namespace qm::server
