#pragma once
// The Gaussian blur behind blurImage, on 4-byte pixels (premultiplied ARGB stays valid):
// edge pixels repeat outward. Small sigmas run at full size with the sampled kernel;
// larger ones on a copy reduced by block averages and enlarged bilinearly, which keeps
// every sigma about equally cheap. Both cores share the work on big pictures.

#include <cstddef>
#include <cstdint>

namespace qm {

// Blurs the w x h pixels of `src` into `dst` (strides in bytes; the two must not
// overlap). `sigma` is the standard deviation in pixels; below 0.5 it copies.
void gaussianBlurPixels(const std::uint8_t* src, std::size_t srcStride, int w, int h, double sigma, std::uint8_t* dst,
                        std::size_t dstStride);

// The reduction factor used for `sigma`: 1 (full size), 2, 4, 8 or 16.
int gaussianBlurReduction(double sigma);

} // namespace qm
