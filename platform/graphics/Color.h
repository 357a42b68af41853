#pragma once
// An RGBA colour with straight (not premultiplied) components in 0…1.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct Color {
    double r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;

    static Color rgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    static Color white(double w = 1.0, double a = 1.0) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional); nothing for anything else.
    static std::optional<Color> fromHex(std::string_view hex);

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Linear interpolation from this colour (t = 0) to `to` (t = 1).
    Color mix(const Color& to, double t) const;
    std::string hex() const;
};

} // namespace qm
