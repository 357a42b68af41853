#pragma once
// Where a layer can paint, in its own bounds space: what the renderer culls by and what
// decides whether a moving animation shows in a window.

#include "platform/layers/Layer.h"

namespace qm {

// What the layer alone may paint: bounds, border, shadow, path.
Rect ownExtent(const Layer& layer, const LayerProps& p);

// The layer and everything beneath it; `budget` counts down per sublayer measured and
// goes negative when the subtree is too big to be worth measuring (the answer is then
// only part of the extent).
Rect visualExtent(const Layer& layer, const LayerProps& p, int& budget);

} // namespace qm
