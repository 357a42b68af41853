#pragma once
// What falls or hangs in the air in front of the scene: rain, snow and fog.

#include "server/painter/Atmosphere.h"
#include "server/painter/Layout.h"
#include "server/painter/PaintKit.h"
#include "server/painter/Sky.h"

namespace qm::server::painter {

void paintWeather(Canvas& canvas, const SceneLayout& layout, const Atmosphere& atmosphere, const SkyField& sky,
                  int steps, Rng& rng);

// A storm's bolt, from the clouds down to the horizon.
void paintLightning(Canvas& canvas, const SceneLayout& layout, Rng& rng);

} // namespace qm::server::painter
