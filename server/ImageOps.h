#pragma once
// The service's picture tools on plain RGB buffers: upscaling, face restoration,
// object removal under a mask, and blending a painting into an input picture.

#include "server/RgbImage.h"

#include <memory>
#include <string>

namespace qm::server {

// Sides of tool results never exceed this; a larger upscale lowers its factor.
inline constexpr int kMaxOutputSide = 4096;

// Lanczos upscale by `factor` (clamped to 1..4) with mild sharpening; the factor is
// lowered so that no side exceeds kMaxOutputSide.
RgbImage upscale(const RgbImage& image, double factor);

// Finds faces once per call with a frontal-face detector loaded once per instance.
class FaceRestorer {
public:
    // An empty or unreadable cascade leaves the restorer without a detector: every
    // picture then gets the global enhancement.
    explicit FaceRestorer(const std::string& cascadePath);
    ~FaceRestorer();
    FaceRestorer(const FaceRestorer&) = delete;
    FaceRestorer& operator=(const FaceRestorer&) = delete;

    bool hasDetector() const;
    // Smooths and enhances each face, feathered into its surroundings; with no face, a
    // mild global enhancement. Same size as the input. Safe to call from many threads.
    RgbImage restore(const RgbImage& image, int* facesFound = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Fills the region marked by dark mask pixels (below 128, after stretching the mask to
// the picture and growing the region by a few pixels) by inpainting. A mask with no
// dark pixel returns the picture unchanged.
RgbImage removeObject(const RgbImage& image, const RgbImage& mask);

// Denoising-strength blend: 0 gives `input` (resized to the painting's size), 1 gives
// `painting`; in between the painting takes on the input's light and structure.
RgbImage blendInto(const RgbImage& input, const RgbImage& painting, double strength);

// Resizes to exactly width x height (area filter down, cubic up).
RgbImage resize(const RgbImage& image, int width, int height);

} // namespace qm::server
