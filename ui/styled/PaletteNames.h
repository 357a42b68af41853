#pragma once
// The names of the app's sixteen palette colours, in the order the swatches show them.

#include <array>
#include <string_view>

namespace qm {

inline constexpr std::array<std::string_view, 16> kPaletteNames = {
    "Gradient_1", "Gradient_2", "White", "Black", "Block", "Block 2", "Overlay", "Label",
    "Gray5",      "Gray15",     "Gray30", "Gray50", "Gray70", "Stroke", "Divider", "Sub_Red",
};

} // namespace qm
