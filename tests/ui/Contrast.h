#pragma once
// Colour contrast as people read it: relative luminance and the contrast ratio of two
// colours (1 to 21), with translucent colours laid over what is beneath them.

#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace qm::test {

// `top` painted over the opaque `bottom`.
inline Color over(Color top, Color bottom)
{
    auto mix = [&](double t, double b) { return t * top.a + b * (1 - top.a); };
    return Color::rgb(mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b));
}

inline double relativeLuminance(Color c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

inline double contrastRatio(Color a, Color b)
{
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace qm::test
