#include "results/edit/EditTools.h"

#include <algorithm>
#include <cstdio>

namespace qm::edit {

std::vector<std::string> enhanceEntries(Size picture)
{
    std::vector<std::string> entries{kFixFace};
    if (picture.width < kUpscaleLimit && picture.height < kUpscaleLimit)
        entries.push_back(kUpscale);
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::optional<Size> faceRestorationSize(Size picture)
{
    if (picture.width <= kFaceSide && picture.height <= kFaceSide)
        return std::nullopt;
    const double s = std::min(kFaceSide / picture.height, kFaceSide / picture.width);
    return Size{picture.width * s, picture.height * s};
}

std::string brushSizeTitle(double fraction)
{
    char text[48];
    std::snprintf(text, sizeof text, "Size: %.0f", fraction * 100);
    return text;
}

} // namespace qm::edit
