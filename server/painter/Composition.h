#pragma once
// The abstract compositions: what the painter makes of a prompt it cannot read (a
// landscape, a nebula, orbs of light or an aurora, picked by the sampler; colour words
// steer the palette). Every word of the prompt still moves the picture through its hash.

#include "server/Painter.h"

namespace qm::server::painter {

RgbImage paintComposition(const PaintRequest& request);

} // namespace qm::server::painter
