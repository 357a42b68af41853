/*
 * Turns a request and its prompt reading into a picture: a layout is planned, an atmosphere and
 * noise are derived, and layers are painted in a fixed order onto one canvas before the tone pass.
 * Later layers cover earlier ones, so the order decides what hides what.
 */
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
    // Steps of 200 become 150; a width of 0 becomes 1.
    const int W = std::max(1, rq.width), H = std::max(1, rq.height);
    const int steps = std::clamp(rq.steps, 1, 150);
    const PaintStyle variant = styleForScheduler(rq.scheduler);

    const SceneLayout layout = planScene(reading, W, H, rq.seed);
    // Each part draws from its own stream, so adding rain does not reshuffle the stars,
    // nor stars the lit windows.
    auto stream = [&](uint64_t part) { return Rng(mix64(uint64_t(rq.seed) ^ (part * 0x9e3779b97f4a7c15ULL))); };
    Rng atmosphereRng = stream(1), skyRng = stream(2), bodiesRng = stream(3), terrainRng = stream(4),
        motifRng = stream(5), weatherRng = stream(6), grainRng = stream(7);
    const Atmosphere atmosphere = makeAtmosphere(layout, reading, rq.prompt, atmosphereRng);
    const Noise noise(atmosphereRng.next());
    // Sky detail grows with steps: 30 steps give 3 octaves, 120 or more give 6.
    const SkyField sky(layout, atmosphere, variant, noise, std::clamp(2 + steps / 30, 2, 6), skyRng);

    Canvas canvas(W, H);
    // The sky must come first, as it is what covers every pixel of the freshly reused canvas.
    sky.fill(canvas);
    paintSkyBodies(canvas, layout, atmosphere, noise, steps, bodiesRng);
    if (atmosphere.storm)
        paintLightning(canvas, layout, weatherRng);
    paintTerrain(canvas, layout, atmosphere, sky, noise, steps, terrainRng);
    if (MotifPainter::hasWork(layout)) {
        MotifPainter motifs(layout, atmosphere, steps);
        motifs.drawScene(motifRng);
        motifs.compositeOnto(canvas);
    }
    paintWeather(canvas, layout, atmosphere, sky, steps, weatherRng);
    // skyRng continues from where the sky field stopped drawing.
    if (variant == PaintStyle::Orbs)
        paintOrbs(canvas, atmosphere, steps, skyRng);
    return finishTones(canvas, rq.scale, steps, grainRng, reading.finish == Finish::Photo ? 0.55f : 1.0f, 0.35f);
}

} // namespace qm::server::painter
