#include "server/painter/Scene.h"

#include "server/painter/Atmosphere.h"
#include "server/painter/Layout.h"
#include "server/painter/MotifPainter.h"
#include "server/painter/Sky.h"
#include "server/painter/Terrain.h"
#include "server/painter/Weather.h"

#include <algorithm>

namespace qm::server::painter {

RgbImage paintScene(const PaintRequest& rq, const PromptReading& reading)
{
    const int W = std::max(1, rq.width), H = std::max(1, rq.height);
    const int steps = std::clamp(rq.steps, 1, 150);
    const PaintStyle variant = styleForScheduler(rq.scheduler);

    const SceneLayout layout = planScene(reading, W, H, rq.seed);
    Rng rng(mix64(uint64_t(rq.seed) ^ 0x5343454e45ULL));
    const Atmosphere atmosphere = makeAtmosphere(layout, reading, rq.prompt, rng);
    const Noise noise(rng.next());
    const SkyField sky(layout, atmosphere, variant, noise, std::clamp(2 + steps / 30, 2, 6), rng);

    Canvas canvas(W, H);
    sky.fill(canvas);
    paintSkyBodies(canvas, layout, atmosphere, noise, steps, rng);
    if (atmosphere.storm)
        paintLightning(canvas, layout, rng);
    paintTerrain(canvas, layout, atmosphere, sky, noise, steps, rng);
    {
        MotifPainter motifs(layout, atmosphere, steps);
        motifs.drawScene(rng);
        motifs.compositeOnto(canvas);
    }
    paintWeather(canvas, layout, atmosphere, sky, steps, rng);
    if (variant == PaintStyle::Orbs)
        paintOrbs(canvas, atmosphere, steps, rng);
    vignette(canvas, 0.35f);
    return finishTones(canvas, rq.scale, steps, rng, reading.finish == Finish::Photo ? 0.55f : 1.0f);
}

} // namespace qm::server::painter
