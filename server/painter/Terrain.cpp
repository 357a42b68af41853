/*
 * Paints the land and water of a scene over a canvas whose sky is already painted. Space backdrops
 * get nothing, and underwater scenes get only a noisy sea floor. Otherwise each far motif becomes
 * one or two Bands, each with a top line per column, built by the ridge, forest or city
 * generators. They are painted back to front with slope lighting, haze and snow caps, and a city
 * band also gets window grids. A second pass then sets every pixel from the horizon down to
 * ground, water, beach or foam. Water copies canvas rows above the horizon, so the bands must be
 * painted first. Every random choice draws from the one Rng in call order.
 */
#include "server/painter/Terrain.h"

#include <algorithm>
#include <cmath>

namespace qm::server::painter {
namespace {

// A city building covers columns x0 up to but not including x1 and has its roof at row `top`. Its
// hash decides which of its windows are lit.
struct Building {
    int x0, x1;
    float top;
    Vec3 colour;
    uint64_t hash;
};

// One silhouette along the horizon.
struct Band {
    Motif kind;
    std::vector<float> top; // per column, pixels
    float depth;            // 0 far .. 1 near
    float amp;              // its greatest height above the horizon
    Vec3 colour;
    std::vector<Building> buildings;
    std::vector<int> buildingAt; // per column, -1 for none
};

// The unlit ground colour for the layout's ground motif. Motifs not listed take the default. Beach
// is also used for the sand of any beach.
Vec3 groundColour(Motif m)
{
    switch (m) {
    case Motif::Field: return {0.42f, 0.6f, 0.2f};
    case Motif::Beach: return {0.88f, 0.78f, 0.56f};
    case Motif::Dunes: return {0.86f, 0.64f, 0.38f};
    case Motif::Forest: return {0.16f, 0.32f, 0.14f};
    case Motif::Mountains: return {0.4f, 0.42f, 0.34f};
    case Motif::City: return {0.3f, 0.3f, 0.33f};
    default: return {0.36f, 0.55f, 0.25f};
    }
}

// Keeps the top 24 bits of the mixed hash and scales them by 2^-24, giving a value in [0, 1) in
// evenly spaced steps.
float hash01(uint64_t h) { return float(mix64(h) >> 40) * (1.0f / 16777216.0f); }

// Smaller y is higher, so top = horizon - amp * h. For mountains the ridge term peaks where the
// noise is 0.5: n = 0.5 gives h = 1, and n = 0.25 gives ridge 0.5, h 0.25. Squaring it sharpens
// the peaks. The frequency f is 1.4 to 3 cycles across the width for mountains and 0.7 times that
// for the other kinds. It rises up to 1.6 times for the nearest bands, so near ridges are busier.
Band ridgeBand(Motif kind, int W, float horizon, float amp, float depth, const Noise& noise, int detail, Rng& rng)
{
    Band b{kind, std::vector<float>(size_t(W)), depth, amp, {}, {}, {}};
    const float S = float(W);
    const float f = rng.range(1.4f, 3.0f) * (kind == Motif::Mountains ? 1.0f : 0.7f) * (1.0f + 0.6f * depth);
    const float off = rng.range(0.0f, 100.0f);
    for (int x = 0; x < W; ++x) {
        float u = float(x) / S * f + off;
        float h;
        if (kind == Motif::Mountains) {
            float n = noise.fbm(u, off + depth * 11.0f, detail);
            float ridge = 1.0f - std::fabs(2.0f * n - 1.0f);
            h = ridge * ridge;
        } else if (kind == Motif::Dunes) {
            float n = noise.fbm(u * 0.8f, off, 2);
            float w = fract(u * 1.3f + n * 1.2f);
            // For example, w = 0.35 gives crest 0.5 on the long side, and w = 0.85 gives 0.5 on
            // the short side.
            float crest = w < 0.7f ? w / 0.7f : (1.0f - w) / 0.3f; // long windward, short lee side
            h = 0.45f * n + 0.55f * crest * crest * (0.5f + n);
        } else {
            h = noise.fbm(u * 0.7f, off, 2);
        }
        b.top[size_t(x)] = horizon - amp * h;
    }
    return b;
}

// Trees are placed left to right, starting up to 3% of the width left of the canvas, until x
// passes W + amp. This way trees cut by either edge still show. Each tree is 55-100% of amp tall,
// with a half width of 20-30% of its height. The next tree moves on by 0.7 to 1.3 half widths, so
// crowns overlap. Each column keeps the highest crown, which is the smallest y.
Band forestBand(int W, float horizon, float amp, float depth, Rng& rng)
{
    Band b{Motif::Forest, std::vector<float>(size_t(W), horizon), depth, amp, {}, {}, {}};
    const float S = float(W);
    float x = -rng.range(0.0f, 0.03f) * S;
    while (x < float(W) + amp) {
        float h = amp * rng.range(0.55f, 1.0f);
        float half = h * rng.range(0.2f, 0.3f);
        int xa = std::max(0, int(x - half)), xb = std::min(W - 1, int(x + half) + 1);
        for (int px = xa; px <= xb; ++px) {
            // Distance from the trunk in half widths. Pixels at 1 or more lie outside this tree's
            // cone.
            float d = std::fabs(float(px) - x) / half;
            if (d >= 1)
                continue;
            // Stepped tiers give the tree its boughs.
            float tier = fract((1.0f - d) * 3.0f);
            // The tiers are a three-step sawtooth from the trunk outward. They scale the cone
            // between 0.86 and 1 of its height.
            float profile = (1.0f - d) * (0.86f + 0.14f * tier);
            b.top[size_t(px)] = std::min(b.top[size_t(px)], horizon - h * profile);
        }
        x += half * rng.range(0.7f, 1.3f);
    }
    return b;
}

// Buildings stand side by side from x = 0, each 3.5-9% of the width and at least 3 pixels wide.
// One in five is tall, at 75-100% of amp, and the rest are 25-70%. After a building there is a 30%
// chance of a gap of 1% of the width. In gaps, buildingAt stays -1, so those columns take the
// slope-shaded branch. The last building is clipped at W.
Band cityBand(int W, float horizon, float amp, float depth, Rng& rng)
{
    Band b{Motif::City, std::vector<float>(size_t(W), horizon + 1), depth, amp, {}, {}, std::vector<int>(size_t(W), -1)};
    const float S = float(W);
    int x = 0;
    while (x < W) {
        int w = std::max(3, int(S * rng.range(0.035f, 0.09f)));
        float h = amp * (rng.uniform() < 0.2f ? rng.range(0.75f, 1.0f) : rng.range(0.25f, 0.7f));
        Building bd{x, std::min(W, x + w), horizon - h, Vec3{0.24f, 0.26f, 0.32f} * rng.range(0.8f, 1.2f), rng.next()};
        for (int px = bd.x0; px < bd.x1; ++px) {
            b.top[size_t(px)] = bd.top;
            b.buildingAt[size_t(px)] = int(b.buildings.size());
        }
        b.buildings.push_back(bd);
        x += w + (rng.uniform() < 0.3f ? int(S * 0.01f) : 0);
    }
    return b;
}

// Mixes the far colour at depth 0 towards the near colour at depth 1. Lake, used for the far
// shore, takes the default.
Vec3 bandColour(Motif kind, float depth)
{
    switch (kind) {
    case Motif::Mountains: return mix(Vec3{0.56f, 0.6f, 0.68f}, Vec3{0.36f, 0.38f, 0.4f}, depth);
    case Motif::Hills: return mix(Vec3{0.48f, 0.6f, 0.44f}, Vec3{0.3f, 0.5f, 0.22f}, depth);
    case Motif::Dunes: return mix(Vec3{0.9f, 0.7f, 0.48f}, Vec3{0.86f, 0.6f, 0.34f}, depth);
    case Motif::Forest: return mix(Vec3{0.2f, 0.36f, 0.26f}, Vec3{0.1f, 0.24f, 0.12f}, depth);
    case Motif::City: return {0.26f, 0.28f, 0.34f};
    default: return {0.22f, 0.34f, 0.22f}; // a low shore
    }
}

} // namespace

void paintTerrain(Canvas& canvas, const SceneLayout& L, const Atmosphere& a, const SkyField& sky, const Noise& noise,
                  int steps, Rng& rng)
{
    const int W = canvas.width, H = canvas.height;
    if (L.backdrop == Backdrop::Space)
        return;
    // Sizes are fractions of the longer side, so they scale the same way in portrait and
    // landscape.
    const float S = float(std::max(W, H));
    const float horizon = L.horizon;
    // Band heights are fractions of at least a quarter of the canvas height. With H = 800 and
    // horizon = 120, skyH is 200, so a high horizon still gets visible bands.
    const float skyH = std::max(horizon, float(H) * 0.25f);
    // Noise octaves for mountain ridges: 2 at steps 0, 4 at steps 50, and 7 from steps 125 on.
    const int detail = std::clamp(2 + steps / 25, 2, 7);
    const bool snowy = a.snow;

    // Underwater: only the sea floor.
    if (L.backdrop == Backdrop::Underwater) {
        const float off = rng.range(0.0f, 100.0f);
        // Starts a little above waterBottom, leaving room for the noisy floor line to rise above
        // it.
        for (int y = std::max(0, int(L.waterBottom) - int(S * 0.03f)); y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float top = L.waterBottom + S * 0.025f * (noise.fbm(float(x) / S * 4.0f + off, 1.0f, 3) - 0.5f) * 2.0f;
                // Antialiased coverage. A top line at 100.2 covers row 100 by 0.3.
                float cover = clamp01(float(y) + 0.5f - top);
                if (cover <= 0)
                    continue;
                // t runs from 0 at the floor line towards 1 at the bottom row. Deeper sand is
                // brighter, and near the line it keeps up to 35% of the water colour already
                // there. The result is scaled by ambient luma, so it dims with the scene.
                float t = clamp01((float(y) - top) / (float(H) - top + 1));
                float ripple = noise.at(float(x) / S * 40.0f + noise.at(float(y) / S * 10.0f) * 3.0f, float(y) / S * 8.0f);
                Vec3 sand = Vec3{0.78f, 0.7f, 0.5f} * (0.45f + 0.35f * t + 0.2f * ripple);
                canvas.blendOver(x, y, mix(sand, canvas.colour(x, y), 0.35f * (1.0f - t)) * luma(a.ambient), cover);
            }
        return;
    }

    // Far bands, back to front.
    std::vector<Band> bands;
    const bool street = L.backdrop == Backdrop::Street || L.backdrop == Backdrop::Alley;
    for (size_t i = 0; i < L.far.size(); ++i) {
        Motif m = L.far[i];
        switch (m) {
        case Motif::Mountains:
            // Each motif pushes its farther band before its nearer one, so the vector's order is
            // the painting order.
            bands.push_back(ridgeBand(m, W, horizon, skyH * rng.range(0.34f, 0.5f), 0.0f, noise, detail, rng));
            bands.push_back(ridgeBand(m, W, horizon, skyH * rng.range(0.16f, 0.28f), 0.6f, noise, detail, rng));
            break;
        case Motif::Hills:
            bands.push_back(ridgeBand(m, W, horizon, skyH * rng.range(0.12f, 0.2f), 0.2f, noise, 2, rng));
            bands.push_back(ridgeBand(m, W, horizon, skyH * rng.range(0.06f, 0.12f), 0.7f, noise, 2, rng));
            break;
        case Motif::Dunes:
            bands.push_back(ridgeBand(m, W, horizon, skyH * rng.range(0.16f, 0.28f), 0.3f, noise, 2, rng));
            bands.push_back(ridgeBand(m, W, horizon, skyH * rng.range(0.08f, 0.15f), 0.8f, noise, 2, rng));
            break;
        case Motif::Forest:
            bands.push_back(forestBand(W, horizon, skyH * rng.range(0.12f, 0.18f), 0.4f, rng));
            bands.push_back(forestBand(W, horizon, skyH * rng.range(0.2f, 0.3f), 0.9f, rng));
            break;
        case Motif::City:
            // A street or alley city uses a fixed height and draws nothing from rng there.
            bands.push_back(cityBand(W, horizon, skyH * (street ? 0.6f : rng.range(0.3f, 0.5f)), 0.5f, rng));
            break;
        default: break;
        }
    }
    // A far shore is added only when no other band exists.
    if (L.farShore && bands.empty()) {
        Band shore = ridgeBand(Motif::Hills, W, horizon, skyH * rng.range(0.03f, 0.06f), 0.9f, noise, 3, rng);
        // Kind Lake gives the shore bandColour's default colour and keeps it out of the mountain
        // and city branches.
        shore.kind = Motif::Lake; // a low wooded shore
        bands.push_back(std::move(shore));
    }
    if (street) {
        // Only the middle of the street looks out at the skyline.
        for (Band& b : bands)
            for (int x = 0; x < W; ++x)
                if (std::fabs(float(x) - L.vanishX) > float(W) * 0.22f)
                    b.top[size_t(x)] = horizon + 1;
    }

    const Vec3 horizonSky = a.horizon;
    const float haze = a.haze;
    std::vector<float> texRow(static_cast<size_t>(W));
    // Window cell size in pixels. A window fills the first half, rounded up, of each cell. With S
    // = 1200 the cells are 8 by 12 and the windows 4 by 6.
    const int cw = std::max(2, int(S / 150.0f)), ch = std::max(3, int(S / 100.0f));
    for (const Band& b : bands) {
        Vec3 base = bandColour(b.kind, b.depth);
        if (snowy && b.kind != Motif::City)
            base = mix(base, Vec3{0.86f, 0.88f, 0.92f}, 0.45f);
        // Far bands and hazy air lean towards the horizon sky. Depth 0 with no haze gives 0.5, and
        // depth 1 gives 0 before haze.
        const float airHaze = clamp01((1.0f - b.depth) * 0.5f + haze * 0.7f);
        const Vec3 litC = mix(a.lit(base), horizonSky, airHaze);
        const Vec3 shadeC = mix(a.shaded(base), horizonSky, airHaze * 0.8f);
        const Vec3 capLit = a.lit(Vec3{0.95f, 0.96f, 1.0f}), capShade = a.shaded(Vec3{0.8f, 0.85f, 0.95f});
        const Vec3 windowLit{1.0f, 0.82f, 0.5f};
        // How far the lighting sample moves sideways per pixel below the ridge. Dunes slant most.
        // It scales with direct light, so flat light gives no slant.
        const float facet = (b.kind == Motif::Dunes ? 1.6f : (b.kind == Motif::Mountains ? 0.8f : 0.3f)) * a.directLight;
        // The slope of the ridge line per column: faces rising towards the light are lit.
        std::vector<float> litAt(static_cast<size_t>(W));
        for (int x = 0; x < W; ++x) {
            // Central difference of the top line. A top that falls by 1 pixel per column to the
            // right is a rise, with slope -1. With lightSide 1 that gives 0.5 + 0.9, clamped to 1,
            // while a flat column gives 0.5.
            float slope = (b.top[size_t(std::min(W - 1, x + 1))] - b.top[size_t(std::max(0, x - 1))]) * 0.5f;
            litAt[size_t(x)] = clamp01(0.5f - slope * L.lightSide * 0.9f);
        }
        std::vector<Vec3> facade;
        for (const Building& bd : b.buildings)
            facade.push_back(mix(a.lit(bd.colour), horizonSky, airHaze * 0.6f));
        // The smallest top is the highest point of the band. Rows run from there down to one below
        // the horizon.
        const float highest = *std::min_element(b.top.begin(), b.top.end());
        const int y0 = std::max(0, int(std::floor(highest)));
        const int y1 = std::min(H - 1, int(horizon) + 1);
        for (int y = y0; y <= y1; ++y) {
            sky.textureRow(y, texRow.data());
            for (int x = 0; x < W; ++x) {
                const float top = b.top[size_t(x)];
                const float cover = clamp01(float(y) + 0.5f - top);
                if (cover <= 0)
                    continue;
                const float tex = texRow[size_t(x)];
                Vec3 c;
                // Only city bands have buildingAt, so other bands always take the ridge branch.
                const int bi = b.buildingAt.empty() ? -1 : b.buildingAt[size_t(x)];
                if (bi >= 0) {
                    // Facades with a grid of windows, lit more the darker it gets.
                    const Building& bd = b.buildings[size_t(bi)];
                    c = facade[size_t(bi)];
                    // The position inside the facade, one pixel in from the left wall and half a
                    // cell below the roof. The test keeps the first half of each cell and stays
                    // off the right wall. Each window's cell index is mixed into the building hash
                    // to decide if it is lit.
                    int lx = x - bd.x0 - 1, ly = int(float(y) - bd.top) - ch / 2;
                    if (lx >= 0 && ly >= 0 && x < bd.x1 - 1 && lx % cw < (cw + 1) / 2 && ly % ch < (ch + 1) / 2) {
                        float h = hash01(bd.hash ^ (uint64_t(lx / cw) << 20) ^ uint64_t(ly / ch));
                        // The chance of a lit window is 8% plus 60% of windowGlow, and the
                        // strength of its light also grows with the glow. Unlit windows lean 25%
                        // towards the sky.
                        c = h < 0.08f + 0.6f * a.windowGlow ? mix(c, windowLit, 0.35f + 0.6f * a.windowGlow) : mix(c, horizonSky, 0.25f);
                    }
                } else {
                    // Sampling the slope up and across gives the faces their slant.
                    const float depthIn = float(y) - top;
                    // Reading the lighting from a column shifted by depth times facet lets a lit
                    // face run down the slope at a slant.
                    const int sx = std::clamp(x - int(depthIn * facet), 0, W - 1);
                    const float litK = litAt[size_t(sx)];
                    // below is 0 at the ridge and 1 at the horizon. Near bands darken by up to 25%
                    // towards their base.
                    const float below = depthIn / std::max(1.0f, horizon - top);
                    c = mix(shadeC, litC, litK) * ((0.85f + 0.3f * tex) * (1.0f - 0.25f * below * b.depth));
                    if (b.kind == Motif::Mountains) {
                        // The cap begins 62% of amp above the horizon, or 30% when snowy so snow
                        // reaches lower. Texture moves it by up to 1.5% of S either way. Caps go
                        // no deeper than half of amp below the ridge line.
                        float capLine = horizon - b.amp * (snowy ? 0.3f : 0.62f) + S * 0.03f * (tex - 0.5f);
                        if (float(y) < capLine && depthIn < b.amp * 0.5f)
                            c = mix(c, mix(capLit, capShade, 1.0f - litK), 0.85f);
                    }
                }
                // Full coverage sets the pixel. Partial coverage at the ridge line blends it,
                // which gives the antialiased edge.
                if (cover >= 1.0f)
                    canvas.set(x, y, c);
                else
                    canvas.blendOver(x, y, c, cover);
            }
        }
    }

    // Ground and water below the horizon.
    const int yStart = std::clamp(int(std::ceil(horizon)), 0, H);
    const Vec3 groundBase = snowy ? Vec3{0.88f, 0.9f, 0.95f} : groundColour(L.ground);
    const Vec3 groundLit = a.lit(groundBase);
    const Vec3 sandLit = a.lit(snowy ? groundBase : groundColour(Motif::Beach));
    const Vec3 foam = a.lit(kWhite);
    // The water tint darkens with the scene's ambient luma.
    const Vec3 waterTint = mix(Vec3{0.04f, 0.16f, 0.24f}, a.zenith, 0.3f) * (0.4f + 0.6f * luma(a.ambient));
    const float shoreOff = rng.range(0.0f, 100.0f);
    // Sun glitter needs the sun above the horizon, while moon glitter needs only the disc. The
    // moon's strength is half the sun's. Both are centred on column L.sunX.
    const bool glitter = (a.sunDisc && L.sunY < horizon) || a.moonDisc;
    const float glitterX = L.sunX;
    const float glitterK = a.sunDisc ? 0.75f : 0.375f;
    const bool field = L.ground == Motif::Field && !snowy;
    // Where the lake's near shore and the beach begin, per column.
    std::vector<float> lakeEdge(static_cast<size_t>(W), float(H) + 1), beachEdge(static_cast<size_t>(W), float(H) + 1);
    for (int x = 0; x < W; ++x) {
        if (L.water == Water::Lake)
            lakeEdge[size_t(x)] = L.waterBottom + S * 0.012f * (noise.at(float(x) / S * 12.0f + shoreOff) - 0.5f);
        if (L.beach)
            beachEdge[size_t(x)] = L.shoreline + S * 0.02f * (noise.fbm(float(x) / S * 5.0f + shoreOff, 2.0f, 2) - 0.5f) * 2.0f;
    }
    for (int y = yStart; y < H; ++y) {
        const float t = clamp01((float(y) - horizon) / std::max(1.0f, float(H) - horizon));
        const RiverSpan river = L.water == Water::River ? riverAt(L, float(y)) : RiverSpan{-1e9f, 0};
        // The row mirrored about the horizon. With horizon 300, row 310 reads row 289. These rows
        // already hold the sky and bands, because this pass starts at the horizon.
        const int mirrorY = std::min(H - 1, int(std::max(0.0f, 2.0f * horizon - float(y) - 1.0f)));
        // Haze is 0.55 at the horizon and falls cubically to 0 at the bottom. At t = 0.5 it is
        // about 0.07.
        const float hazeK = (1.0f - t) * (1.0f - t) * (1.0f - t) * 0.55f;
        // Ripples bunch tightly near the horizon and spread out near the viewer. They displace by
        // 2 pixels at the horizon and up to 14 at the bottom.
        const float rippleFy = float(y) / S * 120.0f / (0.2f + t), rippleAmp = 2.0f + 12.0f * t;
        const float waveFx = 18.0f / S / (0.1f + t), waveFy = float(y) / S * 260.0f / (0.1f + t);
        // The glitter path is 1.5% of the width wide at the horizon and 13.5% at the bottom. With
        // near = K / (1 + dx²), its strength halves at dx = 1.
        const float glitterSpread = 1.0f / (float(W) * (0.015f + 0.12f * t));
        // Water takes 18% of the tint at the horizon and 60% at the bottom.
        const float waterMix = 0.18f + 0.42f * t;
        sky.textureRow(y, texRow.data());
        float ripple = 0, wave = 0;
        for (int x = 0; x < W; ++x) {
            const float tex = texRow[size_t(x)];
            float waterCover = 0;
            if (L.water == Water::Sea || L.water == Water::Lake)
                waterCover = clamp01(lakeEdge[size_t(x)] - float(y));
            else if (L.water == Water::River)
                waterCover = clamp01(river.halfWidth - std::fabs(float(x) + 0.5f - river.centre) + 0.5f);
            float sandCover = 0;
            if (L.beach) {
                const float edge = beachEdge[size_t(x)];
                sandCover = clamp01(float(y) + 0.5f - edge);
                // Sand covers the water under it.
                waterCover *= 1.0f - sandCover;
                // Within 0.6% of S below the beach edge, the sign flips to mark foam. The amount
                // of foam is its magnitude.
                if (sandCover > 0 && float(y) - edge < S * 0.006f)
                    sandCover = -sandCover; // the line of foam
            }

            Vec3 ground = groundLit * (0.78f + 0.35f * tex);
            if (field)
                ground = ground * (0.94f + 0.12f * noise.at(float(x) / S * 90.0f * (1.1f - t), float(y) / S * 30.0f / (0.15f + t)));
            ground = mix(ground, horizonSky, hazeK);
            Vec3 c = ground;
            if (waterCover > 0) {
                // Ripples and waves change slowly along a row: two pixels share them.
                if ((x & 1) == 0) {
                    ripple = (noise.at(float(x) / S * 30.0f, rippleFy) - 0.5f) * rippleAmp;
                    wave = smooth((noise.at(float(x) * waveFx, waveFy) - 0.72f) * 6.0f) * 0.18f;
                }
                const int rx = std::clamp(int(float(x) + ripple), 0, W - 1);
                // The mirrored pixel is moved sideways by the ripple and darkened to 82%. It is
                // then mixed with the tint, and wave crests add some horizon sky.
                Vec3 w = mix(canvas.colour(rx, mirrorY) * 0.82f, waterTint, waterMix) + horizonSky * wave;
                if (glitter) {
                    const float dx = (float(x) - glitterX) * glitterSpread;
                    const float near = glitterK / (1.0f + dx * dx);
                    if (near > 0.01f) {
                        // Only noise above about 0.55 sparkles, and the result is scaled by how
                        // close the column is to the glitter path.
                        float sparkle = smooth((noise.at(float(x) * 0.35f, float(y) * 0.9f) - 0.55f) * 8.0f);
                        w = w + a.sunColour * (sparkle * near);
                    }
                }
                c = waterCover >= 1.0f ? w : mix(ground, w, waterCover);
            }
            if (sandCover != 0) {
                Vec3 s = sandLit * (0.85f + 0.25f * tex);
                c = sandCover < 0 ? mix(c, foam, -sandCover * 0.85f) : mix(c, s, sandCover);
            }
            canvas.set(x, y, c);
        }
    }
}

} // namespace qm::server::painter
