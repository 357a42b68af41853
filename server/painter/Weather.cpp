/*
 * Paints what lies in front of a finished scene: fog blended over every pixel, then rain streaks,
 * then snow discs, in that order, so later layers sit on top of the fog. paintLightning is
 * separate and draws one jagged bolt, one segment at a time, from the top edge down. Every random
 * choice comes from the caller's Rng, and sizes are scaled by the canvas's longer side.
 */
#include "server/painter/Weather.h"

#include <algorithm>
#include <cmath>

namespace qm::server::painter {

void paintLightning(Canvas& canvas, const SceneLayout& layout, Rng& rng)
{
    const float W = float(canvas.width);
    const float S = float(std::max(canvas.width, canvas.height));
    // The bolt ends at the horizon but never above 30% of the height; on a 600-high canvas with
    // the horizon at 100 it stops at 180.
    const float bottom = std::max(layout.horizon, float(canvas.height) * 0.3f);
    // The bolt starts 10–35% of the width away from the centre, on the side opposite to the sign
    // of layout.lightSide.
    float x = W * (0.5f - layout.lightSide * rng.range(0.1f, 0.35f)), y = 0;
    const Vec3 bolt{0.85f, 0.88f, 1.0f};
    // Each step descends 2–5% of S, so the loop always ends.
    while (y < bottom) {
        float nx = x + S * rng.range(-0.04f, 0.04f), ny = y + S * rng.range(0.02f, 0.05f);
        // A wide, faint pass gives the glow, and a thin, nearly opaque pass over the same segment
        // gives the core.
        paintLine(canvas, x, y, nx, ny, S * 0.02f, bolt, 0.12f);
        paintLine(canvas, x, y, nx, ny, std::max(1.0f, S * 0.0035f), bolt, 0.95f);
        // About 18% of steps grow one short side branch that is not continued.
        if (rng.uniform() < 0.18f) {
            float bx = nx + S * rng.range(-0.08f, 0.08f), by = ny + S * rng.range(0.03f, 0.08f);
            paintLine(canvas, nx, ny, bx, by, std::max(1.0f, S * 0.002f), bolt, 0.6f);
        }
        x = nx;
        y = ny;
    }
}

void paintWeather(Canvas& canvas, const SceneLayout& layout, const Atmosphere& a, const SkyField& sky, int steps,
                  Rng& rng)
{
    const int W = canvas.width, H = canvas.height;
    const float S = float(std::max(W, H));
    // Space scenes get no fog; underwater scenes put their fog band at mid-height.
    if (a.haze > 0 && layout.backdrop != Backdrop::Space) {
        // Fog lies thickest along the horizon and thins towards the viewer.
        const float horizon = layout.backdrop == Backdrop::Underwater ? float(H) * 0.5f : layout.horizon;
        for (int y = 0; y < H; ++y) {
            float d = (float(y) - horizon) / float(H);
            // At the horizon (d=0) the band is the full haze. At d=0.3 below it the band is
            // 0.645×haze, and at d=-0.3 above it 0.557×haze, so the fog thins faster upwards. Far
            // away it never drops under 0.25×haze.
            float band = a.haze * (0.25f + 0.75f / (1.0f + d * d * (d > 0 ? 10.0f : 16.0f)));
            for (int x = 0; x < W; ++x)
                canvas.blendOver(x, y, a.fogColour, band * (0.65f + 0.6f * sky.texture(x, y)));
        }
    }
    if (a.rain) {
        // The drop count scales with area: 800×600 gives 738 drops, or 1142 in a storm, plus two
        // per step.
        const int count = int(float(W) * float(H) / (a.storm ? 420.0f : 650.0f)) + steps * 2;
        // A single slant is drawn for all drops, so the rain falls in parallel.
        const float slant = rng.range(-0.25f, 0.25f);
        const Vec3 drop = mix(kWhite, a.horizon, 0.4f);
        for (int i = 0; i < count; ++i) {
            float x = rng.range(0.0f, float(W)), y = rng.range(-S * 0.05f, float(H));
            float len = S * rng.range(0.015f, 0.045f);
            paintLine(canvas, x, y, x + slant * len, y + len, std::max(0.8f, S / 700.0f), drop, rng.range(0.14f, 0.34f));
        }
    }
    if (a.snow) {
        const int count = int(float(W) * float(H) / 700.0f) + steps * 3;
        const Vec3 flake{0.96f, 0.97f, 1.0f};
        for (int i = 0; i < count; ++i) {
            float y = rng.range(0.0f, float(H));
            float near = y / float(H);
            // Flakes lower in the picture are larger: the size factor runs from 0.6 at the top to
            // 1.6 at the bottom.
            float r = S * rng.range(0.0008f, 0.0035f) * (0.6f + near);
            paintDisc(canvas, rng.range(0.0f, float(W)), y, r, std::max(1.0f, r * 0.8f), flake, rng.range(0.5f, 0.9f), false);
        }
    }
}

} // namespace qm::server::painter
