#pragma once
// A scene composed from what the painter read in the prompt: sky, land and water, the
// first few subjects where they belong, light and weather. Words it does not know leave
// the scene as it is; the seed moves things around and the sampler changes the sky.

#include "server/Painter.h"
#include "server/painter/Vocabulary.h"

namespace qm::server::painter {

RgbImage paintScene(const PaintRequest& request, const PromptReading& reading);

} // namespace qm::server::painter
