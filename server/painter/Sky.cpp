/*
 * Paints the sky. SkyField evaluates colour and a texture value once at nodes of a coarse grid;
 * fill spreads the colour over the canvas by linear interpolation, and texture and textureRow hand
 * the fourth channel to later painters. The backdrop selects an underwater or open-sky model, the
 * sampler style the cloud kind, and galaxy and nebula layers are screened on top. paintSkyBodies
 * then adds stars, sun or moon and planets over the filled sky, and paintOrbs scatters soft
 * glowing discs.
 */
#include "server/painter/Sky.h"

#include <algorithm>
#include <cmath>

namespace qm::server::painter {
namespace {

// Caps the grid spacing, so the sky is sampled at least every fourth pixel.
constexpr int kMaxFieldStep = 4;

void star(Canvas& c, int sx, int sy, Vec3 tint, float b)
{
    // Below 0.5 a star is one pixel; brighter ones get a 7 × 7 glow whose centre reaches 1.35 b,
    // with a cross along the axes.
    if (b < 0.5f) {
        c.blendLight(sx, sy, tint, 0.3f + b);
        return;
    }
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            int x = sx + dx, y = sy + dy;
            if (x < 0 || y < 0 || x >= c.width || y >= c.height)
                continue;
            float d2 = float(dx * dx + dy * dy);
            float cross = (dx == 0 || dy == 0) ? 0.35f : 0.0f;
            c.blendLight(x, y, tint, b * (1.0f / (1.0f + d2 * 1.5f) + cross / (1.0f + d2)));
        }
}

void planet(Canvas& c, const Placement& p, float radius, float cx, float cy, const Atmosphere& a, const Noise& n,
            float lightSide)
{
    Rng rng(p.seed);
    // A role indexing a colour word uses that colour; otherwise two draws pick a hue, which shifts
    // every later draw from this seed.
    Vec3 c1 = p.role < int(a.colourWords.size()) ? a.colourWords[size_t(p.role)] : hsv(rng.uniform(), rng.range(0.3f, 0.6f), 0.85f);
    Vec3 c2 = mix(c1, hsv(rng.uniform(), 0.4f, 0.9f), 0.5f);
    const bool ringed = rng.uniform() < 0.6f;
    const float tilt = rng.range(-0.35f, 0.35f);
    // The ring spans 1.35 to 2 radii and is squashed to 0.26 of its height, seen nearly edge-on.
    const float ringIn = radius * 1.35f, ringOut = radius * 2.0f, flat = 0.26f;
    // lightSide flips the light left or right; it also points up and towards the viewer.
    const float lx = lightSide * 0.62f, ly = -0.32f, lz = 0.71f;
    const float ext = ringed ? ringOut + 2 : radius + 4;
    const int xa = std::max(0, int(cx - ext)), xb = std::min(c.width - 1, int(cx + ext));
    const int ya = std::max(0, int(cy - ext * 0.6f - radius)), yb = std::min(c.height - 1, int(cy + ext * 0.6f + radius));
    const float bandOff = rng.range(0.0f, 50.0f);
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float nx = dx / radius, ny = dy / radius;
            float r2 = nx * nx + ny * ny;
            // Antialiased disc edge: 1 inside, 0.5 on the rim, 0 a pixel beyond.
            float inPlanet = clamp01((1.0f - std::sqrt(r2)) * radius + 0.5f);
            // The ring in its own tilted frame; its far half hides behind the planet.
            float rx = dx + dy * tilt, ry = (dy - dx * tilt) / flat;
            float rr = std::sqrt(rx * rx + ry * ry);
            float ring = ringed ? clamp01(std::min(rr - ringIn, ringOut - rr) * 0.7f) : 0.0f;
            // The ring's lower half is in front: where it covers the planet the planet pixel is
            // skipped and only the ring painted.
            bool ringFront = ry > 0;
            if (inPlanet > 0 && !(ring > 0 && ringFront)) {
                float nz = std::sqrt(std::max(0.0f, 1.0f - r2));
                // A sphere normal from the disc position gives Lambert shading; the 0.08 floor
                // keeps the dark side faintly visible.
                float lambert = std::max(0.0f, nx * lx + ny * ly + nz * lz);
                float band = n.fbm(ny * 4.0f + n.at(nx * 2.0f + bandOff) * 0.6f, bandOff, 3);
                Vec3 col = mix(c1, c2, smooth((band - 0.35f) * 3.0f)) * (0.08f + 0.95f * lambert);
                // Horizon colour screened in by r2 cubed: nothing at the centre, strongest on the
                // rim.
                col = screen(col, a.horizon * (0.25f * (r2 * r2 * r2)));
                c.blendOver(x, y, col, inPlanet);
            }
            if (ring > 0 && (ringFront || inPlanet <= 0)) {
                float stripes = 0.6f + 0.4f * n.at(rr / radius * 9.0f, 3.3f);
                c.blendOver(x, y, mix(c2, kWhite, 0.3f) * (0.35f + 0.5f * stripes), ring * 0.8f);
            }
        }
}

} // namespace

// S, the longer canvas side, normalises noise coordinates; skyH is the height over which the sky
// runs from zenith to horizon.
struct SkyField::Params {
    float S, skyH;
};

SkyField::SkyField(const SceneLayout& layout, const Atmosphere& atmosphere, PaintStyle variant, const Noise& noise,
                   int octaves, Rng& rng)
    : layout_(layout), atmo_(atmosphere), variant_(variant), noise_(noise), octaves_(octaves)
{
    // Seven draws, in this order, fix cloud frequency, warp, noise offsets and the galaxy's angle
    // and centre.
    freq_ = rng.range(2.2f, 3.4f);
    warp_ = rng.range(0.4f, 1.0f);
    offX_ = rng.range(0.0f, 200.0f);
    offY_ = rng.range(0.0f, 200.0f);
    float angle = rng.range(-0.9f, 0.9f);
    galaxySin_ = std::sin(angle);
    galaxyCos_ = std::cos(angle);
    galaxyX_ = float(layout.width) * rng.range(0.3f, 0.7f);
    galaxyY_ = std::max(layout.horizon, float(layout.height) * 0.3f) * rng.range(0.3f, 0.6f);

    const int W = layout.width, H = layout.height;
    // A 512 × 300 canvas gives step 300 / 128 = 2; canvases under 256 on a side sample every
    // pixel.
    step_ = std::clamp(std::min(W, H) / 128, 1, kMaxFieldStep);
    // One node beyond the last cell so the last pixel still has right and lower neighbours: width
    // 512 at step 4 gives 127 + 2 = 129 nodes, covering x = 0 to 512.
    gw_ = (W - 1) / step_ + 2;
    gh_ = (H - 1) / step_ + 2;
    grid_.resize(size_t(gw_) * size_t(gh_) * 4);
    // Underwater and space skies run the full height; others span at least a quarter of it even
    // with a high horizon.
    Params p{float(std::max(W, H)), layout.backdrop == Backdrop::Underwater || layout.backdrop == Backdrop::Space
                                        ? float(H)
                                        : std::max(layout.horizon, float(H) * 0.25f)};
    for (int gy = 0; gy < gh_; ++gy)
        for (int gx = 0; gx < gw_; ++gx)
            sample(p, float(gx * step_), float(gy * step_), &grid_[(size_t(gy) * size_t(gw_) + size_t(gx)) * 4]);
}

void SkyField::sample(const Params& p, float u, float v, float out[4]) const
{
    const Atmosphere& a = atmo_;
    const Noise& n = noise_;
    const float night = a.darkness();
    const float ux = u / p.S * freq_ + offX_, vy = v / p.S * freq_ + offY_;
    // t runs from 0 at the top to 1 at the horizon and stays 1 below it.
    const float t = std::min(v / p.skyH, 1.0f);
    Vec3 c;

    if (layout_.backdrop == Backdrop::Underwater) {
        // Looking up through water: bright surface, deep floor, slanting shafts of light.
        Vec3 shallow = mix(Vec3{0.2f, 0.72f, 0.78f}, a.horizon, 0.25f) * (0.35f + 0.65f * luma(a.ambient));
        Vec3 deep = Vec3{0.01f, 0.08f, 0.2f} * (0.4f + 0.6f * luma(a.ambient));
        c = mix(shallow, deep, std::sqrt(t));
        // Noise sampled along slanting lines stretches into shafts that lean with the light side.
        float shaft = n.fbm((u + v * 0.35f * layout_.lightSide) / p.S * 7.0f + offX_, 0.5f, 2);
        c = screen(c, a.sunColour * (smooth((shaft - 0.52f) * 5.0f) * (1.0f - t) * 0.45f * (1.0f - night * 0.7f)));
        float ripple = n.fbm(ux * 3.0f, vy * 6.0f, 2);
        // Glints exist only in the top eighth of the sky height, where 1 - 8t is positive.
        c = c + kWhite * (smooth((ripple - 0.6f) * 6.0f) * smooth(1.0f - t * 8.0f) * 0.3f);
    } else {
        // t^1.5 keeps the zenith colour over more of the sky.
        float g = t * std::sqrt(t);
        c = mix(a.zenith, a.horizon, g);
        // Halo of the sun or moon.
        float dx = (u - layout_.sunX) / p.S, dy = (v - layout_.sunY) / p.S;
        float d2 = dx * dx + dy * dy;
        float glow = (a.sunDisc || layout_.time == TimeOfDay::Dusk) ? a.sunGlow : (a.moonDisc ? 0.18f : 0.0f);
        // Falls to half strength about 0.19 S from the body.
        c = screen(c, a.sunColour * (glow * 0.65f / (1.0f + d2 * 28.0f)));

        // Clouds, their kind by the sampler.
        float cover = a.cloudCover;
        // Clouds fade out between t = 0.9 and about 1.03, so none show below the horizon.
        float fade = 1.0f - smooth((t - 0.9f) * 8.0f);
        switch (variant_) {
        case PaintStyle::Landscape: {
            float cn = n.fbm(ux, vy * 2.2f + n.at(ux * 0.5f) * warp_, octaves_);
            // More cover lowers the threshold, from 0.66 at none to 0.32 at full cover.
            float dens = smooth((cn - (0.66f - 0.34f * cover)) * 5.0f) * fade;
            // Noise higher here than one step towards the light marks faces turned to it.
            float lit = clamp01((cn - n.fbm(ux - 0.06f * layout_.lightSide, vy * 2.2f + 0.12f, octaves_)) * 7.0f + 0.5f);
            c = mix(c, mix(a.cloudShade, a.cloudLit, lit), dens * 0.92f);
            break;
        }
        case PaintStyle::Nebula: {
            // Swirling, painterly bands of cloud; at night they glow like a nebula.
            float q = n.fbm(ux, vy, octaves_);
            // Domain warp: the first noise displaces the second, bending bands into swirls.
            float r = n.fbm(ux + 3.5f * warp_ * q + 1.7f, vy + 3.5f * warp_ * q + 9.2f, octaves_);
            Vec3 paint = mix(a.cloudLit, a.palette.accent * (0.35f + 0.65f * luma(a.ambient)), 0.3f);
            c = mix(c, paint, smooth((r - 0.5f) * 5.0f) * (0.6f + 0.3f * cover) * fade);
            c = mix(c, a.cloudShade, smooth((0.42f - r) * 5.0f) * 0.35f * fade);
            if (night > 0.5f) {
                float density = smooth((r - 0.36f) * 2.2f) * fade;
                Vec3 ramp = r < 0.55f ? mix(a.palette.base, a.palette.accent, smooth((r - 0.3f) * 4.0f))
                                      : mix(a.palette.accent, a.palette.light, smooth((r - 0.55f) * 3.5f));
                c = c + ramp * (density * 0.9f * (night - 0.5f) * 2.0f);
            }
            break;
        }
        case PaintStyle::Orbs: {
            float cn = n.fbm(ux * 0.7f, vy * 1.4f, octaves_);
            c = mix(c, a.cloudLit, smooth((cn - 0.62f) * 3.0f) * 0.35f * fade);
            break;
        }
        case PaintStyle::Aurora: {
            float s = n.fbm(ux * 0.3f, vy * 6.0f + n.at(ux * 0.8f) * warp_, octaves_);
            c = mix(c, a.cloudLit, smooth((s - (0.62f - 0.25f * cover)) * 4.0f) * 0.7f * fade);
            if (night > 0.45f) {
                Vec3 aurora = mix(Vec3{0.25f, 1.0f, 0.6f}, a.palette.accent, 0.35f);
                for (int i = 0; i < 2; ++i) {
                    // Two curtains at 30% and 50% of the sky height, each wandering by up to 7.5%
                    // of it along x.
                    float line = p.skyH * (0.3f + 0.2f * float(i)) + p.skyH * 0.15f * (n.at(u / p.S * 2.2f + 31.0f * float(i + 1)) - 0.5f);
                    float d = (v - line) / p.skyH;
                    // Negative d is above the line: light fades slowly upward and cuts off sharply
                    // below, so each curtain hangs from a lower edge.
                    float fall = d < 0 ? 1.0f / (1.0f + d * d * 60.0f) : 1.0f / (1.0f + d * d * 2500.0f);
                    // Noise fast in x and slow in y draws vertical rays.
                    float streak = n.fbm(ux * 7.0f + float(i) * 13.0f, vy * 0.35f, octaves_);
                    c = c + aurora * (fall * smooth(streak * 1.6f - 0.3f) * (0.7f - 0.2f * float(i)) * (night - 0.45f) * 1.8f * fade);
                }
            }
            break;
        }
        }
        // A storm's low, heavy cloud deck.
        if (a.storm) {
            float deck = n.fbm(ux * 0.8f + 5.0f, vy * 1.6f, octaves_);
            c = mix(c, a.cloudShade * 0.55f, smooth((deck - 0.35f) * 3.0f) * 0.8f * fade);
        }
    }

    // The galaxy's band and a nebula, where the prompt asks for them.
    if (layout_.galaxy) {
        float gx = u - galaxyX_, gy = v - galaxyY_;
        // The band's frame, rotated by the drawn angle about its centre.
        float across = (gx * galaxySin_ - gy * galaxyCos_) / p.S;
        float along = (gx * galaxyCos_ + gy * galaxySin_) / p.S;
        float band = 1.0f / (1.0f + across * across * 180.0f);
        float dust = n.fbm(along * 9.0f + offX_, across * 20.0f, octaves_);
        c = screen(c, Vec3{0.82f, 0.8f, 0.95f} * (band * (0.25f + 0.5f * dust) * 0.75f * a.starAmount));
        // Dust lanes dim the band by up to half.
        c = c * (1.0f - band * smooth((n.fbm(along * 14.0f, across * 30.0f + 3.0f, 3) - 0.55f) * 5.0f) * 0.5f);
    }
    if (layout_.nebula || layout_.backdrop == Backdrop::Space) {
        float q = n.fbm(ux * 0.8f + 40.0f, vy * 0.8f, octaves_);
        float r = n.fbm(ux + 4.0f * warp_ * q + 1.7f, vy + 4.0f * warp_ * q + 9.2f, octaves_);
        float density = smooth((r - 0.4f) * 2.4f) * (1.0f - smooth((t - 0.9f) * 8.0f));
        Vec3 ramp = r < 0.55f ? mix(a.palette.base, a.palette.accent, smooth((r - 0.3f) * 4.0f))
                              : mix(a.palette.accent, a.palette.light, smooth((r - 0.55f) * 3.5f));
        // Even with few stars the nebula keeps at least 35% strength.
        c = screen(c, ramp * (density * 0.75f * std::max(0.35f, a.starAmount)));
    }
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = n.fbm(ux * 5.0f + 3.3f, vy * 5.0f + 8.1f, 2);
}

void SkyField::fill(Canvas& canvas) const
{
    const int W = canvas.width, H = canvas.height;
    // Each row: the two grid rows around it blended once, then spans between grid
    // columns filled by stepping the colour along.
    std::vector<float> row(size_t(gw_) * 3);
    const float scale = float(kToneMax);
    for (int y = 0; y < H; ++y) {
        const float wy = float(y % step_) / float(step_);
        // Two grid rows are blended once per canvas row and prescaled to tone units, so the inner
        // loop only adds a step.
        const float* r0 = &grid_[size_t(y / step_) * size_t(gw_) * 4];
        const float* r1 = r0 + size_t(gw_) * 4;
        for (int gx = 0; gx < gw_; ++gx)
            for (int c = 0; c < 3; ++c)
                row[size_t(gx * 3 + c)] = (r0[gx * 4 + c] + (r1[gx * 4 + c] - r0[gx * 4 + c]) * wy) * scale;
        uint16_t* out = canvas.at(0, y);
        for (int gx = 0, x = 0; x < W; ++gx) {
            float v[3], dv[3];
            for (int c = 0; c < 3; ++c) {
                // The 0.5 rounds the value that is truncated below.
                v[c] = row[size_t(gx * 3 + c)] + 0.5f;
                dv[c] = (row[size_t(gx * 3 + 3 + c)] - row[size_t(gx * 3 + c)]) / float(step_);
            }
            for (int i = 0; i < step_ && x < W; ++i, ++x)
                for (int c = 0; c < 3; ++c) {
                    const float f = v[c] + dv[c] * float(i);
                    out[x * 3 + c] = uint16_t(f <= 0 ? 0 : (f >= scale ? kToneMax : int(f)));
                }
        }
    }
}

float SkyField::texture(int x, int y) const
{
    // x and y must lie inside the canvas, so the nodes to the right and below exist.
    const int gx = x / step_, gy = y / step_;
    const float fx = float(x % step_) / float(step_), fy = float(y % step_) / float(step_);
    const float* a = &grid_[(size_t(gy) * size_t(gw_) + size_t(gx)) * 4 + 3];
    const float* b = a + size_t(gw_) * 4;
    float top = a[0] + (a[4] - a[0]) * fx, bottom = b[0] + (b[4] - b[0]) * fx;
    return top + (bottom - top) * fy;
}

void SkyField::textureRow(int y, float* out) const
{
    const float fy = float(y % step_) / float(step_);
    const float* a = &grid_[size_t(y / step_) * size_t(gw_) * 4 + 3];
    const float* b = a + size_t(gw_) * 4;
    // out must hold layout_.width values.
    for (int gx = 0, x = 0; x < layout_.width; ++gx) {
        const float l = a[gx * 4] + (b[gx * 4] - a[gx * 4]) * fy;
        const float r = a[gx * 4 + 4] + (b[gx * 4 + 4] - a[gx * 4 + 4]) * fy;
        for (int i = 0; i < step_ && x < layout_.width; ++i, ++x)
            out[x] = l + (r - l) * float(i) / float(step_);
    }
}

void paintSkyBodies(Canvas& canvas, const SceneLayout& layout, const Atmosphere& a, const Noise& noise, int steps,
                    Rng& rng)
{
    const int W = canvas.width, H = canvas.height;
    const float S = float(std::max(W, H));
    const int skyBottom = std::clamp(int(layout.horizon), 0, H);

    // Stars, fainter where the sky is bright; the galaxy's band gathers more of them.
    if (a.starAmount > 0 && skyBottom > 0 && layout.backdrop != Backdrop::Underwater) {
        // Count scales with sky area and steps: width 1024, 400 rows of sky, 30 steps and full
        // stars give 315 + 60 = 375.
        const int count = int(float(W) * float(skyBottom) / 1300.0f * a.starAmount) + int(float(steps) * 2 * a.starAmount);
        for (int i = 0; i < count; ++i) {
            int sx = rng.below(W), sy = rng.below(skyBottom);
            float b = rng.uniform();
            b = b * b * b;
            Vec3 tint = mix(kWhite, a.palette.light, rng.uniform() * 0.4f);
            // Where sky luma exceeds about 0.43 the star is skipped, but its draws are still
            // taken, so later draws never shift.
            float visible = clamp01(1.0f - luma(canvas.colour(sx, sy)) * 2.2f);
            if (visible > 0.05f)
                star(canvas, sx, sy, tint, std::max(b, 0.25f) * visible);
        }
    }

    // The sun or the moon.
    const float bodyR = S * (layout.time == TimeOfDay::Sunset || layout.time == TimeOfDay::Dawn ? 0.055f : 0.042f);
    if (a.sunDisc && layout.backdrop != Backdrop::Underwater)
        paintDisc(canvas, layout.sunX, layout.sunY, bodyR, 2.0f, mix(a.sunColour, kWhite, 0.45f), 0.95f, true);
    if (a.moonDisc && layout.backdrop != Backdrop::Underwater) {
        const float r = S * rng.range(0.032f, 0.05f);
        // With the sun also shown, the moon is mirrored across the width and set high in the sky.
        const float mx = a.sunDisc ? float(W) - layout.sunX : layout.sunX;
        const float my = a.sunDisc ? std::max(layout.horizon, float(H) * 0.3f) * 0.3f : layout.sunY;
        // A wide faint halo goes down first; the face is painted over it.
        paintDisc(canvas, mx, my, r * 3.2f, r * 3.0f, a.sunColour * 0.12f, 1.0f, true);
        const float off = rng.range(0.0f, 50.0f);
        const bool crescent = rng.uniform() < 0.3f;
        const int xa = std::max(0, int(mx - r - 2)), xb = std::min(W - 1, int(mx + r + 2));
        const int ya = std::max(0, int(my - r - 2)), yb = std::min(H - 1, int(my + r + 2));
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                float dx = float(x) + 0.5f - mx, dy = float(y) + 0.5f - my;
                float cover = clamp01(r - std::sqrt(dx * dx + dy * dy) + 0.5f);
                if (crescent) {
                    // Removes a circle shifted away from the light side and downward, leaving a
                    // lit edge facing lightSide.
                    float sx = dx + r * 0.45f * layout.lightSide, sy = dy - r * 0.2f;
                    cover *= clamp01(std::sqrt(sx * sx + sy * sy) - r * 0.92f);
                }
                if (cover <= 0)
                    continue;
                float crater = noise.fbm(dx / r * 2.2f + off, dy / r * 2.2f, 3);
                // Crater noise darkens the face by up to 28%.
                Vec3 col = Vec3{0.96f, 0.95f, 0.88f} * (0.95f - 0.28f * smooth((crater - 0.45f) * 3.0f));
                canvas.blendOver(x, y, col, cover);
            }
    }

    // Planets hang in the sky behind everything on the ground.
    for (const Placement& p : layout.placements) {
        if (p.surface != Surface::Sky)
            continue;
        // Planets draw from their placement's seed, not rng, leaving the shared stream untouched.
        Rng placeRng(p.seed);
        for (int i = 0; i < p.count; ++i) {
            // The first body is the placement's own; extras are 25–45% of its size, scattered
            // across the width and set higher than its base.
            float r = p.height * 0.5f * (i == 0 ? 1.0f : placeRng.range(0.25f, 0.45f));
            float cx = i == 0 ? p.x : placeRng.range(0.1f, 0.9f) * float(W);
            float cy = i == 0 ? p.base : p.base * placeRng.range(0.4f, 0.9f);
            Placement one = p;
            // A distinct seed per body gives each its own colours and ring.
            one.seed = p.seed + uint64_t(i);
            planet(canvas, one, r, cx, cy, a, noise, layout.lightSide);
        }
    }
}

void paintOrbs(Canvas& canvas, const Atmosphere& a, int steps, Rng& rng)
{
    const float S = float(std::max(canvas.width, canvas.height));
    // Six to eleven orbs plus one per 25 steps.
    const int count = 6 + rng.below(6) + steps / 25;
    for (int i = 0; i < count; ++i) {
        float r = S * rng.range(0.008f, 0.045f);
        float x = rng.range(0.0f, float(canvas.width)), y = rng.range(0.0f, float(canvas.height) * 0.85f);
        // After dark the orbs warm up like lanterns.
        const Vec3 lantern{1.0f, 0.72f, 0.38f};
        Vec3 choices[3] = {a.palette.light, a.palette.glow, mix(a.sunColour, a.palette.accent, 0.4f)};
        Vec3 colour = mix(choices[rng.below(3)], lantern, a.windowGlow * 0.6f);
        // Half the orbs get a crisp 1.5-pixel edge, the rest soften over 30–90% of their radius.
        float soft = rng.uniform() < 0.5f ? 1.5f : r * rng.range(0.3f, 0.9f);
        paintDisc(canvas, x, y, r, soft, colour, rng.range(0.15f, 0.4f) * (0.5f + 0.7f * a.darkness()), true);
    }
}

} // namespace qm::server::painter
