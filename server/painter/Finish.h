#pragma once
// The finishing pass a style word asks for, over the whole picture: an oil painting's
// flattened strokes, watercolour's soft bleeding edges on paper, a pencil sketch, pixel
// art in a small palette, neon glow, a cartoon's flat colours and outlines. Deterministic:
// any texture it adds comes from the seed.

#include "server/RgbImage.h"
#include "server/painter/Motif.h"

#include <cstdint>

namespace qm::server::painter {

void applyFinish(RgbImage& image, Finish finish, int64_t seed);

// The block size pixel art uses for a picture of this size.
int pixelBlock(int width, int height);
// At most this many colours in pixel art.
inline constexpr int kPixelArtColours = 16;

} // namespace qm::server::painter
