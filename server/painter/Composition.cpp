/*
 * Paints an abstract picture from a PaintRequest, with the prompt and seed seeding the random
 * generator behind every choice. The scheduler picks the style. A smooth colour field for that
 * style is sampled on a coarse grid and interpolated per pixel, with layered ridge silhouettes
 * blended in during the same pass. Discs of light and stars are then added, kept off the ridges,
 * and finishTones turns the canvas into the returned image.
 */
#include "server/painter/Composition.h"

#include "server/painter/PaintKit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::server::painter {
namespace {

// Smooth fields are computed on a grid this many times coarser than the picture and
// interpolated; only crisp shapes (ridges, orbs, stars) and grain are per pixel.
constexpr int kMaxFieldStep = 4;

// The random choices shared by every field sample; positions are in units of the picture's longer
// side.
struct Scene {
    PaintStyle style;
    Palette pal;
    Noise noise;
    int octaves;
    float freq, warp, offX, offY;
    float sunX, sunY, sunGlow;
    float tiltX, tiltY;
    std::array<float, 3> ribbonY{};
    float aspectW, aspectH; // picture extent in normalised units (longer side = 1)
};

// The smooth part of the picture at normalised (u, v): colour and a texture value.
void field(const Scene& s, float u, float v, Vec3& out, float& tex)
{
    const Noise& n = s.noise;
    const Palette& p = s.pal;
    float ux = u * s.freq + s.offX, vy = v * s.freq + s.offY;
    // Vertical position from 0 at the top to 1 at the bottom, tilted by tiltX across the width:
    // with tiltX 0.25 on a square picture, the right edge is 0.125 ahead of the middle.
    float t = clamp01((v + (u - 0.5f * s.aspectW) * s.tiltX) / s.aspectH);
    Vec3 c;
    switch (s.style) {
    case PaintStyle::Landscape: {
        c = mix(mix(p.base * 0.75f, p.accent, 0.25f), p.light, smooth(t * 1.6f));
        // Clouds: fbm stretched vertically and warped sideways, kept to the upper sky by
        // clamp01(1.1 − 1.5t), which is 0 below t ≈ 0.73.
        float cloud = n.fbm(ux, vy * 2.6f + n.at(ux * 0.5f) * s.warp, s.octaves);
        float cover = smooth((cloud - 0.48f) * 3.0f) * clamp01(1.1f - t * 1.5f);
        c = mix(c, mix(p.glow, p.accent, 0.25f), cover * 0.75f);
        break;
    }
    case PaintStyle::Nebula: {
        float q = n.fbm(ux, vy, s.octaves);
        // Domain warping: the second fbm samples at points shifted by the first, which makes the
        // gas swirl; warp scales the shift.
        float r = n.fbm(ux + 4.0f * s.warp * q + 1.7f, vy + 4.0f * s.warp * q + 9.2f, s.octaves);
        c = mix(p.deep * 0.6f, p.deep * 1.3f, t);
        float density = smooth((r - 0.36f) * 2.2f);
        Vec3 ramp = r < 0.55f ? mix(p.base, p.accent, smooth((r - 0.3f) * 4.0f))
                              : mix(p.accent, p.light, smooth((r - 0.55f) * 3.5f));
        c = c + ramp * (density * 0.95f);
        // Filaments are bright where q is near 0.5: 1 − |2q − 1| raised to the fourth power is 1
        // at q 0.5 and 0.0625 at q 0.25.
        float fil = 1.0f - std::fabs(2.0f * q - 1.0f);
        fil *= fil;
        fil *= fil;
        c = c + p.glow * (fil * 0.18f * density);
        break;
    }
    case PaintStyle::Orbs: {
        // tiltY blends a left-to-right gradient with a top-to-bottom one, centred so the picture's
        // middle gives 0.5.
        float d = clamp01(0.5f + (u * s.tiltY + v * (1 - s.tiltY)) - 0.5f * (s.aspectW * s.tiltY + s.aspectH * (1 - s.tiltY)));
        c = mix(mix(p.deep, p.base, smooth(d * 1.3f)), p.accent * 0.8f, smooth(d * 1.4f - 0.6f));
        float b = n.fbm(ux * 0.6f, vy * 2.8f + s.warp * n.at(ux * 0.9f, vy * 0.4f) * 3.0f, s.octaves);
        // A band is 1 where b is 0.5 and 0 once b is 1/7 away from it.
        float band = 1.0f - clamp01(std::fabs(b - 0.5f) * 7.0f);
        c = screen(c, p.light * (band * band * 0.45f));
        break;
    }
    case PaintStyle::Aurora: {
        c = mix(p.deep * 0.5f, mix(p.deep * 1.5f, p.base, 0.25f), smooth(t));
        for (size_t i = 0; i < s.ribbonY.size(); ++i) {
            float line = s.ribbonY[i] + 0.14f * (n.at(u * 2.2f + 31.0f * float(i + 1)) - 0.5f);
            float d = v - line;
            // Each ribbon fades slowly above its wavy line and sharply below it: at a distance of
            // 0.1 it keeps 1/1.6 above and 1/26 below.
            float fall = d < 0 ? 1.0f / (1.0f + d * d * 60.0f) : 1.0f / (1.0f + d * d * 2500.0f);
            float streak = n.fbm(ux * 7.0f + float(i) * 13.0f, vy * 0.35f, s.octaves);
            // Later ribbons are fainter, at 0.8, 0.6 and 0.4.
            float k = fall * smooth(streak * 1.6f - 0.3f) * (0.8f - 0.2f * float(i));
            c = c + mix(p.accent, p.base, clamp01(-d * 5.0f)) * k;
        }
        break;
    }
    }
    // A light source and a vignette.
    float dx = u - s.sunX, dy = v - s.sunY;
    float d2 = dx * dx + dy * dy;
    // The glow falls off with squared distance: 0.5 away from the light it is 1/11 of sunGlow.
    c = screen(c, p.glow * (s.sunGlow / (1.0f + d2 * 40.0f)));
    float vx = (u - 0.5f * s.aspectW) / s.aspectW, vv = (v - 0.5f * s.aspectH) / s.aspectH;
    // The vignette is 1 in the middle and 0.55 at the corners, and it never goes below 0.3.
    float vig = 1.0f - 0.9f * (vx * vx + vv * vv);
    out = c * (vig < 0.3f ? 0.3f : vig);
    // The texture value later varies the ridges' shading.
    tex = n.fbm(ux * 5.0f + 3.3f, vy * 5.0f + 8.1f, 2);
}

struct Ridge {
    std::vector<float> top; // per column, in pixels
    Vec3 colour;
};

struct Circle {
    float x, y, r, soft, alpha;
    Vec3 colour;
};

} // namespace

RgbImage paintComposition(const PaintRequest& rq)
{
    const int W = std::max(1, rq.width), H = std::max(1, rq.height);
    const int steps = std::clamp(rq.steps, 1, 150);
    const float S = float(std::max(W, H));

    // The prompt's hash and the request seed are mixed together, so changing either gives a
    // different picture.
    Rng rng(mix64(fnv1a(rq.prompt) ^ mix64(uint64_t(rq.seed) + 0x51ed27a3ULL)));
    // Members are initialised in declaration order, and the draws in a braced list run left to
    // right, so this order fixes which random value each member gets. sunX, sunY and sunGlow are
    // set below because their ranges depend on the aspect and style.
    Scene s{styleForScheduler(rq.scheduler), makePalette(rq.prompt, rng), Noise(rng.next()),
            std::clamp(2 + steps / 30, 2, 6), rng.range(2.0f, 3.6f), rng.range(0.4f, 1.0f),
            rng.range(0.0f, 200.0f), rng.range(0.0f, 200.0f), 0, 0, 0, rng.range(-0.25f, 0.25f),
            rng.range(0.0f, 1.0f), {}, float(W) / S, float(H) / S};
    s.sunX = rng.range(0.15f, 0.85f) * s.aspectW;
    s.sunY = rng.range(0.12f, s.style == PaintStyle::Landscape ? 0.5f : 0.8f) * s.aspectH;
    s.sunGlow = rng.range(0.35f, 0.8f);
    for (size_t i = 0; i < s.ribbonY.size(); ++i)
        s.ribbonY[i] = rng.range(0.25f, 0.6f) * s.aspectH;

    // Smooth fields on the coarse grid.
    const int step = std::clamp(std::min(W, H) / 128, 1, kMaxFieldStep);
    // One node past the last pixel's cell on each axis, so interpolation can read x0 + 1 and y0 +
    // 1: W 512 at step 4 gives 129 columns, and pixel 511 reads nodes 127 and 128.
    const int gw = (W - 1) / step + 2, gh = (H - 1) / step + 2;
    // Four floats per node: red, green, blue and texture.
    std::vector<float> grid(size_t(gw) * size_t(gh) * 4);
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            Vec3 c;
            float tex;
            field(s, float(gx * step) / S, float(gy * step) / S, c, tex);
            float* g = &grid[(size_t(gy) * size_t(gw) + size_t(gx)) * 4];
            g[0] = c.r; g[1] = c.g; g[2] = c.b; g[3] = tex;
        }

    // Ridges: layered silhouettes, far to near, lighter with distance.
    std::vector<Ridge> ridges;
    // Landscape gets 3 or 4 ridges, Aurora 2 low ones, and other styles none.
    int ridgeCount = s.style == PaintStyle::Landscape ? 3 + rng.below(2) : (s.style == PaintStyle::Aurora ? 2 : 0);
    for (int k = 0; k < ridgeCount; ++k) {
        // Depth 1 is the nearest ridge and is drawn last: lower in the picture, with smaller
        // amplitude and a darker colour.
        float depth = float(k + 1) / float(ridgeCount);
        float base = float(H) * (s.style == PaintStyle::Aurora ? 0.78f + 0.08f * depth : 0.5f + 0.35f * depth);
        float amp = float(H) * rng.range(0.08f, 0.2f) * (1.2f - 0.5f * depth);
        float f = rng.range(1.5f, 4.0f) * (1.0f + depth), off = rng.range(0.0f, 100.0f);
        int detail = std::clamp(2 + steps / 25, 2, 7);
        Vec3 far = s.style == PaintStyle::Aurora ? mix(s.pal.deep, s.pal.base, 0.3f) : mix(s.pal.light, s.pal.base, 0.5f);
        Ridge r{std::vector<float>(static_cast<size_t>(W)), mix(far, s.pal.deep * 0.7f, depth)};
        for (int x = 0; x < W; ++x) {
            float u = float(x) / S * f + off;
            float h = s.noise.fbm(u, off + float(k) * 11.0f, detail);
            // fbm around 0.5 moves the top by up to amp in either direction.
            r.top[size_t(x)] = base - amp * (h - 0.5f) * 2.0f;
        }
        ridges.push_back(std::move(r));
    }

    // Upsample the fields and lay the ridges over them.
    Canvas canvas(W, H);
    std::vector<int> x0(static_cast<size_t>(W));
    std::vector<float> wx(static_cast<size_t>(W));
    for (int x = 0; x < W; ++x) {
        x0[size_t(x)] = x / step;
        // The column's node and its weight towards the next node, computed once for all rows.
        wx[size_t(x)] = float(x % step) / float(step);
    }
    for (int y = 0; y < H; ++y) {
        const int y0 = y / step;
        const float wy = float(y % step) / float(step);
        const float* r0 = &grid[size_t(y0) * size_t(gw) * 4];
        const float* r1 = r0 + size_t(gw) * 4;
        uint16_t* out = canvas.at(0, y);
        for (int x = 0; x < W; ++x) {
            const float* a = r0 + x0[size_t(x)] * 4;
            const float* b = r1 + x0[size_t(x)] * 4;
            float fx = wx[size_t(x)];
            float px[4];
            for (int c = 0; c < 4; ++c) {
                float top = a[c] + (a[c + 4] - a[c]) * fx;
                float bottom = b[c] + (b[c + 4] - b[c]) * fx;
                px[c] = top + (bottom - top) * wy;
            }
            Vec3 col{px[0], px[1], px[2]};
            for (const Ridge& r : ridges) {
                float top = r.top[size_t(x)];
                // Edge coverage: a ridge top at 100.3 covers pixel row 100 by 0.2 and the rows
                // below it fully.
                float cover = clamp01(float(y) + 0.5f - top);
                if (cover > 0) {
                    // Ridges darken by up to 45% over 0.4 × H below their top, and the field
                    // texture scales them 0.8 to 1.2 times for texture 0 to 1.
                    float below = clamp01((float(y) - top) / (float(H) * 0.4f));
                    Vec3 rc = r.colour * ((0.8f + 0.4f * px[3]) * (1.0f - 0.45f * below));
                    col = mix(col, rc, cover);
                }
            }
            out[x * 3] = toFixed(col.r);
            out[x * 3 + 1] = toFixed(col.g);
            out[x * 3 + 2] = toFixed(col.b);
        }
    }

    // A point counts as above only when it is more than a pixel above every ridge, so light stays
    // off the silhouette edges.
    auto aboveRidges = [&](int x, int y) {
        for (const Ridge& r : ridges)
            if (float(y) >= r.top[size_t(x)] - 1.0f)
                return false;
        return true;
    };

    // Orbs: soft and crisp discs of light.
    if (s.style == PaintStyle::Orbs || s.style == PaintStyle::Landscape) {
        // Orbs draws 7 to 13 discs plus one per 20 steps; Landscape draws only the sun.
        int count = s.style == PaintStyle::Orbs ? 7 + rng.below(7) + steps / 20 : 1;
        std::vector<Circle> circles;
        for (int i = 0; i < count; ++i) {
            Circle c;
            bool sun = s.style == PaintStyle::Landscape;
            // sunX and sunY are in longer-side units, so × S gives pixels.
            c.x = sun ? s.sunX * S : rng.range(0.0f, float(W));
            c.y = sun ? s.sunY * S : rng.range(0.0f, float(H));
            c.r = S * (sun ? rng.range(0.04f, 0.07f) : rng.range(0.02f, 0.13f));
            // Half the discs are crisp with a 1.5-pixel edge; the rest fade over 30% to 90% of the
            // radius.
            c.soft = rng.uniform() < 0.5f ? 1.5f : c.r * rng.range(0.3f, 0.9f);
            c.alpha = sun ? 0.9f : rng.range(0.15f, 0.5f);
            Vec3 choices[3] = {s.pal.accent, s.pal.light, s.pal.glow};
            c.colour = sun ? s.pal.glow : choices[rng.below(3)];
            circles.push_back(c);
        }
        for (const Circle& c : circles) {
            // The scan box is clamped to the canvas, so discs that are partly outside are cut off.
            int xa = std::max(0, int(c.x - c.r - 2)), xb = std::min(W - 1, int(c.x + c.r + 2));
            int ya = std::max(0, int(c.y - c.r - 2)), yb = std::min(H - 1, int(c.y + c.r + 2));
            for (int y = ya; y <= yb; ++y)
                for (int x = xa; x <= xb; ++x) {
                    float dx = float(x) + 0.5f - c.x, dy = float(y) + 0.5f - c.y;
                    float d2 = dx * dx + dy * dy;
                    if (d2 > (c.r + 1) * (c.r + 1))
                        continue;
                    if (!ridges.empty() && !aboveRidges(x, y))
                        continue;
                    float d = std::sqrt(d2);
                    float cover = clamp01((c.r - d) / c.soft);
                    // The rim factor is 0.75 at the centre and 1 at the edge, so discs are
                    // brightest at their rims.
                    float rim = 0.75f + 0.25f * (d2 / (c.r * c.r));
                    canvas.blendLight(x, y, c.colour, c.alpha * cover * rim);
                }
        }
    }

    // Stars for the night styles; more steps, more stars.
    if (s.style == PaintStyle::Nebula || s.style == PaintStyle::Aurora) {
        // The star count grows with area and steps: 512 × 512 at 30 steps gives 100 + 60 = 160.
        int count = int(float(W) * float(H) / 2600.0f) + steps * 2;
        for (int i = 0; i < count; ++i) {
            int sx = rng.below(W), sy = rng.below(H);
            float b = rng.uniform();
            // Cubing skews brightness low: about 79% of stars fall under 0.5 and stay single
            // pixels.
            b = b * b * b;
            if (!ridges.empty() && !aboveRidges(sx, sy))
                continue;
            Vec3 tint = mix(kWhite, s.pal.light, rng.uniform() * 0.5f);
            if (b < 0.5f) {
                canvas.blendLight(sx, sy, tint, 0.3f + b);
                continue;
            }
            // Bright stars spread over a 7 × 7 patch, with extra light along the row and column
            // through the centre, clipped at the picture's edges.
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    int x = sx + dx, y = sy + dy;
                    if (x < 0 || y < 0 || x >= W || y >= H)
                        continue;
                    float d2 = float(dx * dx + dy * dy);
                    float cross = (dx == 0 || dy == 0) ? 0.35f : 0.0f;
                    canvas.blendLight(x, y, tint, b * (1.0f / (1.0f + d2 * 1.5f) + cross / (1.0f + d2)));
                }
        }
    }

    // The finish gets the same rng, so its random draws also follow from the prompt and seed.
    return finishTones(canvas, rq.scale, steps, rng);
}

} // namespace qm::server::painter
