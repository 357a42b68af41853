#pragma once
// Picture operations shared by the result flow, the edit tools and the service requests:
// exact-size resizing, the two-tone object-removal mask, the un-blur animation's Gaussian
// blur, and rounded corners. All are pure: a picture in, a new picture out.

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Picture.h"

#include <optional>

namespace qm {

class PartialConvolution {
public:
    static PartialConvolution& shared();

    // The whole picture stretched to exactly width x height points at scale 1 (aspect
    // ratio not kept). Pixels are the size rounded up: 512 x 341.33 gives 512 x 342
    // pixels, the last row only partly inside. Separable Lanczos-3 resampling whose
    // support widens with the reduction factor, so big downscales average every source
    // pixel instead of skipping them. A picture without pixels gives a transparent one.
    Picture resizeImage(const Picture& picture, double width, double height) const;

private:
    PartialConvolution() = default;
};

// The mask for object removal: palette "White" everywhere, the path filled (non-zero)
// with palette "Black". width x height points at scale 1; path in the same points.
Picture renderMask(const BezierPath& path, double width, double height);

// Gaussian blur with standard deviation `radius` in pixels, edges clamped (edge pixels
// repeat outward), same extent as the input, then corners rounded to 8. None when the
// picture has no pixels. Radius 0 only rounds the corners.
std::optional<Picture> blurImage(const Picture& picture, double radius);

// The radius roundCorners uses: r when 0 < r <= min(w, h) / 2 and not wholeSide,
// otherwise min(w, h) / 2.
double cornerRadiusFor(Size size, double radius, bool wholeSide);

// The picture clipped to a rounded rectangle of its own size (points), transparent
// outside. Same size and scale.
Picture roundCorners(const Picture& picture, double radius, bool wholeSide);

} // namespace qm
