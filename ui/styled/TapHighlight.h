#pragma once
// The press feedback of most buttons: a background flash to "Gray15" and back, with the
// first label's text colour changed meanwhile.

#include "platform/graphics/Color.h"

#include <optional>

namespace qm {

class View;

// Flashes `view`'s background to "Gray15" for 0.2 s and back in 0.2 s; when its first
// subview is a label, the label's text takes `textColor` (none: its own colour) meanwhile.
// A view without a background colour gives no feedback.
void tapHighlight(View& view, std::optional<Color> textColor = std::nullopt);

} // namespace qm
