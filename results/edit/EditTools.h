#pragma once
// The rules of the edit screen's tools that depend only on sizes and numbers: which
// enhance entries a picture offers, the size a face restoration sends, and the brush size
// button's title.

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace qm::edit {

inline constexpr const char* kUpscale = "Upscale";
inline constexpr const char* kFixFace = "Fix Face";
// Upscaling is offered only below this width and height, in points.
inline constexpr double kUpscaleLimit = 1024;
// Faces are restored on pictures of at most this many points a side.
inline constexpr double kFaceSide = 512;

// "Fix Face" always, "Upscale" only for pictures narrower and lower than the limit; in
// ascending text order.
std::vector<std::string> enhanceEntries(Size picture);

// The size a picture is scaled down to before face restoration (aspect ratio kept, the
// longer side 512); none when it is small enough to send as it is.
std::optional<Size> faceRestorationSize(Size picture);

// The brush size keys move the size fraction (0 to 1) in steps of this much.
inline constexpr double kBrushSizeStep = 0.1;

// The size `steps` steps away from `fraction` on the grid of kBrushSizeStep (a size between
// two steps first goes to the next one in that direction), kept within 0 and 1.
double steppedBrushSize(double fraction, int steps);

// "Size: " and the fraction in percent, rounded ("Size: 33" for 0.333).
std::string brushSizeTitle(double fraction);

} // namespace qm::edit
