/*
 * Builds the display strings for a picture's point size and its JPEG byte count; encodedSizeText
 * feeds the JPEG length through byteCountText.
 */
#include "results/info/PictureInfo.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace qm {

std::string pictureSizeText(const std::optional<Picture>& picture)
{
    if (!picture)
        return "0x0";
    const Size size = picture->size();
    return std::to_string(static_cast<long long>(std::trunc(size.width))) + "x" +
           std::to_string(static_cast<long long>(std::trunc(size.height)));
}

std::string byteCountText(size_t bytes)
{
    struct Unit {
        size_t below; // the first count that takes the next unit
        size_t divisor;
        const char* name;
    };
    static constexpr std::array<Unit, 3> units{{
        {1001, 1, "bytes"},
        {1001000, 1000, "KB"},
        {1001000000, 1000000, "MB"},
    }};
    // Counts past every row's limit fall through to GB. For example, 1,500,000 bytes is not below
    // 1001000 but is below 1001000000, so it uses MB with divisor 1000000.
    size_t divisor = 1000000000;
    const char* name = "GB";
    for (const Unit& unit : units) {
        if (bytes < unit.below) {
            divisor = unit.divisor;
            name = unit.name;
            break;
        }
    }
    char text[32];
    // The division is done in integers before the conversion to double, so the number is
    // truncated, not rounded: 1999 bytes gives 1999/1000 = 1, shown as "1KB".
    std::snprintf(text, sizeof text, "%.0f%s", double(bytes / divisor), name);
    return text;
}

std::optional<std::string> encodedSizeText(const std::optional<Picture>& picture)
{
    if (!picture)
        return std::nullopt;
    // Quality 100 is the highest JPEG quality; the text shows the size of that encoding, not of
    // any stored file.
    auto jpeg = picture->jpegData(100);
    if (!jpeg)
        return std::nullopt;
    return byteCountText(jpeg->size());
}

} // namespace qm
