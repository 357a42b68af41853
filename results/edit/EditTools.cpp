/*
 * Holds pure functions over sizes and numbers; each result depends only on its arguments.
 */
#include "results/edit/EditTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm::edit {

std::vector<std::string> enhanceEntries(Size picture)
{
    std::vector<std::string> entries{kFixFace};
    if (picture.width < kUpscaleLimit && picture.height < kUpscaleLimit)
        entries.push_back(kUpscale);
    // Sorting puts "Fix Face" before "Upscale", because 'F' sorts before 'U'.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::optional<Size> faceRestorationSize(Size picture)
{
    if (picture.width <= kFaceSide && picture.height <= kFaceSide)
        return std::nullopt;
    // Scales by the tighter ratio. For 1024×768, s is min(0.667, 0.5) = 0.5, giving 512×384.
    const double s = std::min(kFaceSide / picture.height, kFaceSide / picture.width);
    return Size{picture.width * s, picture.height * s};
}

double steppedBrushSize(double fraction, int steps)
{
    // Sizes within a rounding error of a step count as on it.
    constexpr double kSlack = 1e-6;
    // The position is counted in steps, so 0.35 is 3.5. One step up floors to 3 and adds 1, giving
    // 0.4; one step down ceils to 4 and subtracts 1, giving 0.3. Zero steps returns the clamped
    // fraction unchanged. The slack makes 0.3, read as 2.9999…, count as step 3.
    const double position = std::clamp(fraction, 0.0, 1.0) / kBrushSizeStep;
    double target = position;
    if (steps > 0)
        target = std::floor(position + kSlack) + steps;
    else if (steps < 0)
        target = std::ceil(position - kSlack) + steps;
    return std::clamp(target * kBrushSizeStep, 0.0, 1.0);
}

std::string brushSizeTitle(double fraction)
{
    char text[48];
    std::snprintf(text, sizeof text, "Size: %.0f", fraction * 100);
    return text;
}

} // namespace qm::edit
