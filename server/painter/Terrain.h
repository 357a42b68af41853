#pragma once
// The land and water of a scene: far bands at the horizon (mountains, city, hills, dunes,
// a forest's edge), the ground towards the viewer, seas and lakes that mirror what lies
// above them, rivers, beaches.

#include "server/painter/Atmosphere.h"
#include "server/painter/Layout.h"
#include "server/painter/PaintKit.h"
#include "server/painter/Sky.h"

namespace qm::server::painter {

void paintTerrain(Canvas& canvas, const SceneLayout& layout, const Atmosphere& atmosphere, const SkyField& sky,
                  const Noise& noise, int steps, Rng& rng);

} // namespace qm::server::painter
