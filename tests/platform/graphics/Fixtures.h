#pragma once
// Small pictures made with each format's own encoder, for the codec tests.

#include <cstdint>
#include <functional>
#include <vector>

namespace qm::test {

struct Px {
    std::uint8_t r, g, b, a;
};
using PixelFn = std::function<Px(int x, int y)>;

std::vector<std::uint8_t> makeJpeg(int w, int h, const PixelFn& fn, int quality = 95);
std::vector<std::uint8_t> makePng(int w, int h, const PixelFn& fn, bool interlaced = false);
std::vector<std::uint8_t> makeWebp(int w, int h, const PixelFn& fn, bool lossless = true);
// Palette picture; pixels whose alpha is 0 use a transparent index.
std::vector<std::uint8_t> makeGif(int w, int h, const PixelFn& fn, bool interlaced = false);

// Four solid quadrants: red, green / blue, white.
Px quadrants(int x, int y, int w, int h);

// Inserts an APP1 EXIF segment carrying `orientation` right after the SOI marker.
std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, int orientation, bool bigEndian);

} // namespace qm::test
