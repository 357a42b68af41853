/*
 * Parses "#RRGGBB" or "#RRGGBBAA" text into colours, prints colours back as eight-digit hex, and
 * blends two colours channel by channel.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm {

std::optional<Color> Color::fromHex(std::string_view hex)
{
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Alpha starts at 1, so six digits give an opaque colour, while an eighth and seventh digit
    // overwrite it.
    double parts[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // For example "80" gives (8 * 16 + 0) / 255 = 128/255, about 0.502.
        parts[i] = (hi * 16 + lo) / 255.0;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

Color Color::mix(const Color& to, double t) const
{
    // t is not clamped, so values outside 0…1 extrapolate past either colour.
    return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
}

std::string Color::hex() const
{
    // Clamping first makes out-of-range channels print as 00 or FF; 0.5 becomes lround(127.5) =
    // 128, "80".
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

} // namespace qm
