/*
 * Implements the painter's shared helpers: HSV conversion, lookup of colour words in a prompt,
 * palettes built from those words or from a seeded hue, a seeded value-noise lattice with a
 * fractal sum, and the 12-bit Canvas with its blends, disc and line rasterisers. A picture is
 * painted into a Canvas, whose storage is borrowed from a per-thread buffer, through blendLight
 * and blendOver. finishTones then maps it through a contrast curve, grain and vignette into an
 * 8-bit RgbImage. Random choices come only from the Rng passed in, so one seed gives one picture.
 */
#include "server/painter/PaintKit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qm::server::painter {
namespace {

struct ColourWord {
    std::string_view name;
    Vec3 rgb;
};

// Words are matched exactly against the lowercased letters of the prompt; gray/grey and
// gold/golden carry identical colours, so either spelling gives the same palette.
constexpr std::array<ColourWord, 34> kColourWords{{
    {"red", {0.86f, 0.12f, 0.14f}},     {"crimson", {0.72f, 0.05f, 0.2f}},
    {"scarlet", {0.9f, 0.18f, 0.08f}},  {"orange", {0.98f, 0.52f, 0.1f}},
    {"amber", {1.0f, 0.68f, 0.12f}},    {"yellow", {0.98f, 0.86f, 0.2f}},
    {"gold", {0.95f, 0.72f, 0.25f}},    {"golden", {0.95f, 0.72f, 0.25f}},
    {"green", {0.2f, 0.72f, 0.3f}},     {"emerald", {0.1f, 0.6f, 0.4f}},
    {"lime", {0.62f, 0.9f, 0.2f}},      {"olive", {0.5f, 0.52f, 0.18f}},
    {"teal", {0.08f, 0.55f, 0.58f}},    {"cyan", {0.2f, 0.85f, 0.92f}},
    {"turquoise", {0.25f, 0.85f, 0.78f}}, {"blue", {0.16f, 0.36f, 0.9f}},
    {"azure", {0.3f, 0.6f, 1.0f}},      {"navy", {0.06f, 0.1f, 0.4f}},
    {"indigo", {0.3f, 0.18f, 0.62f}},   {"purple", {0.55f, 0.22f, 0.78f}},
    {"violet", {0.62f, 0.35f, 0.92f}},  {"magenta", {0.9f, 0.18f, 0.7f}},
    {"pink", {0.98f, 0.5f, 0.72f}},     {"rose", {0.92f, 0.4f, 0.52f}},
    {"brown", {0.5f, 0.3f, 0.16f}},     {"bronze", {0.7f, 0.45f, 0.2f}},
    {"copper", {0.78f, 0.42f, 0.25f}},  {"white", {0.96f, 0.96f, 0.94f}},
    {"silver", {0.78f, 0.8f, 0.84f}},   {"gray", {0.5f, 0.5f, 0.52f}},
    {"grey", {0.5f, 0.5f, 0.52f}},      {"black", {0.05f, 0.05f, 0.07f}},
    {"dark", {0.08f, 0.07f, 0.12f}},    {"pastel", {0.95f, 0.8f, 0.88f}},
}};

} // namespace

Vec3 hsv(float h, float s, float v)
{
    h = fract(h) * 6.0f;
    // fract can return exactly 1 for whole negative hues such as -1, making h = 6; the % 6 maps
    // that back to sector 0. For h = 0.25: h becomes 1.5, sector 1, f = 0.5, giving {0.5, 1, 0}
    // when s = v = 1.
    int sector = int(h) % 6;
    float f = h - float(int(h));
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

std::vector<Vec3> colourWordsIn(const std::string& prompt)
{
    std::vector<Vec3> found;
    std::string word;
    // Appends the colour only while fewer than four are found; a repeated word such as "red red"
    // is appended twice.
    auto flush = [&] {
        for (const auto& cw : kColourWords)
            if (cw.name == word && found.size() < 4)
                found.push_back(cw.rgb);
        word.clear();
    };
    // Any non-letter ends a word, so "Red-orange" yields red then orange.
    for (unsigned char c : prompt) {
        if (std::isalpha(c))
            word.push_back(char(std::tolower(c)));
        else
            flush();
    }
    // The last word has no separator after it to trigger the flush.
    flush();
    return found;
}

Palette makePalette(const std::string& prompt, Rng& rng)
{
    auto words = colourWordsIn(prompt);
    Palette p;
    // Hue and shift are drawn before the branch, so the rng sequence consumed differs between
    // prompts with and without colour words.
    float h = rng.uniform();
    float shift = std::array<float, 4>{0.08f, 0.5f, 0.33f, -0.1f}[rng.below(4)];
    if (words.empty()) {
        p.base = hsv(h, rng.range(0.5f, 0.8f), rng.range(0.6f, 0.85f));
        p.accent = hsv(h + shift, rng.range(0.55f, 0.85f), 0.95f);
        p.light = hsv(h + shift * 0.5f, 0.22f, 1.0f);
    } else {
        p.base = words[0];
        p.accent = words.size() > 1 ? words[1] : mix(words[0], hsv(h, 0.6f, 0.95f), 0.3f);
        // Light is the third word lifted 25% towards white, or the accent lifted 55%: an accent
        // channel of 0.2 becomes 0.2 + 0.8 × 0.55 = 0.64.
        p.light = words.size() > 2 ? mix(words[2], kWhite, 0.25f) : mix(p.accent, kWhite, 0.55f);
    }
    p.deep = p.base * 0.14f + hsv(h + 0.6f, 0.6f, 0.08f);
    p.glow = mix(p.light, kWhite, 0.45f);
    return p;
}

Noise::Noise(uint64_t seed)
{
    Rng rng(seed);
    for (int i = 0; i < 256; ++i) {
        perm_[size_t(i)] = uint8_t(i);
        val_[size_t(i)] = rng.uniform();
    }
    // A Fisher–Yates shuffle, so the permutation depends only on the seed.
    for (int i = 255; i > 0; --i)
        std::swap(perm_[size_t(i)], perm_[size_t(rng.below(i + 1))]);
    // Duplicating the table lets at() index up to 511 without wrapping: perm_[xi + 1] reaches 256
    // and perm_[a + 1] reaches 255 + 255 + 1.
    for (int i = 0; i < 256; ++i)
        perm_[size_t(256 + i)] = perm_[size_t(i)];
}

float Noise::at(float x, float y) const
{
    // floorInt rounds towards minus infinity, so x = -0.25 gives cell -1 with fx = 0.75; masking
    // afterwards turns -1 into 255.
    int xi = floorInt(x), yi = floorInt(y);
    float fx = x - float(xi), fy = y - float(yi);
    xi &= 255;
    yi &= 255;
    // Smoothstep weights flatten the blend at cell edges, hiding the lattice; the result stays
    // within the corner values, so within [0, 1).
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    int a = perm_[size_t(xi)] + yi, b = perm_[size_t(xi + 1)] + yi;
    float v00 = val_[perm_[size_t(a)]], v10 = val_[perm_[size_t(b)]];
    float v01 = val_[perm_[size_t(a + 1)]], v11 = val_[perm_[size_t(b + 1)]];
    float top = v00 + (v10 - v00) * sx, bottom = v01 + (v11 - v01) * sx;
    return top + (bottom - top) * sy;
}

float Noise::fbm(float x, float y, int octaves) const
{
    // Needs at least one octave, since the sum is divided by the total weight; that division keeps
    // the result in [0, 1).
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * at(x, y);
        total += amp;
        x = x * 2.03f + 17.3f;
        y = y * 2.03f + 5.9f;
        amp *= 0.5f;
    }
    return sum / total;
}

namespace {
std::vector<uint16_t>& canvasStore()
{
    thread_local std::vector<uint16_t> store;
    return store;
}
} // namespace

Canvas::Canvas(int w, int h) : width(w), height(h)
{
    // Takes the stored buffer, leaving an empty one in its place, so a second canvas on the same
    // thread starts from empty storage. Resizing keeps old contents.
    px.swap(canvasStore());
    px.resize(size_t(w) * size_t(h) * 3);
}

Canvas::~Canvas()
{
    if (size_t(width) * size_t(height) <= kKeptWorkingPixels)
        canvasStore().swap(px);
}

void Canvas::blendLight(int x, int y, Vec3 c, float a)
{
    uint16_t* p = at(x, y);
    float vals[3] = {c.r * a, c.g * a, c.b * a};
    for (int i = 0; i < 3; ++i) {
        float base = float(p[i]) / float(kToneMax);
        // Screen blend: base 0.5 with c·a = 0.5 gives 1 - 0.5 × 0.5 = 0.75; the clamp means it
        // never darkens.
        p[i] = toFixed(1 - (1 - base) * (1 - clamp01(vals[i])));
    }
}

void Canvas::blendOver(int x, int y, Vec3 c, float a)
{
    uint16_t* p = at(x, y);
    float vals[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        float base = float(p[i]) / float(kToneMax);
        p[i] = toFixed(base + (vals[i] - base) * a);
    }
}

void paintDisc(Canvas& c, float cx, float cy, float r, float soft, Vec3 colour, float alpha, bool light)
{
    const int xa = std::max(0, int(cx - r - soft - 1)), xb = std::min(c.width - 1, int(cx + r + soft + 1));
    const int ya = std::max(0, int(cy - r - soft - 1)), yb = std::min(c.height - 1, int(cy + r + soft + 1));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            // Coverage ramps across a band soft wide centred on r: with r = 10 and soft = 2,
            // centres within 9 are full, at 10 half, beyond 11 untouched.
            float cover = clamp01((r + soft * 0.5f - d) / soft);
            if (cover <= 0)
                continue;
            if (light)
                c.blendLight(x, y, colour, alpha * cover);
            else
                c.blendOver(x, y, colour, alpha * cover);
        }
}

void paintLine(Canvas& c, float x0, float y0, float x1, float y1, float width, Vec3 colour, float alpha)
{
    const float r = width * 0.5f + 1.0f;
    const int xa = std::max(0, int(std::min(x0, x1) - r)), xb = std::min(c.width - 1, int(std::max(x0, x1) + r));
    const int ya = std::max(0, int(std::min(y0, y1) - r)), yb = std::min(c.height - 1, int(std::max(y0, y1) + r));
    // The floor on len2 keeps a zero-length line from dividing by zero; it then paints as a round
    // dot.
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(1e-6f, dx * dx + dy * dy);
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
            // Clamping t to [0, 1] measures distance to the nearest point of the segment, rounding
            // the ends.
            float t = clamp01((px * dx + py * dy) / len2);
            float ex = px - dx * t, ey = py - dy * t;
            float cover = clamp01(width * 0.5f + 0.5f - std::sqrt(ex * ex + ey * ey));
            if (cover > 0)
                c.blendLight(x, y, colour, alpha * cover);
        }
}

RgbImage finishTones(const Canvas& canvas, double scale, int steps, Rng& rng, float grainScale, float vignette)
{
    const int W = canvas.width, H = canvas.height;
    // Contrast is the curve's slope at mid-grey; scale 7.5 gives 0.55 + 0.675 = 1.225.
    const float contrast = std::clamp(0.55f + float(scale) * 0.09f, 0.6f, 2.2f);
    std::vector<uint8_t> tone(kToneMax + 1);
    for (int i = 0; i <= kToneMax; ++i) {
        float d = float(i) / float(kToneMax) - 0.5f;
        // At d = ±0.5 the denominator equals contrast, so the ends always map to 0 and 255
        // whatever the slope.
        float y = 0.5f + d * contrast / (1.0f + std::fabs(d) * 2.0f * (contrast - 1.0f));
        tone[size_t(i)] = uint8_t(clamp01(y) * 255.0f + 0.5f);
    }
    constexpr int kGrain = 64;
    std::array<int16_t, kGrain * kGrain> grain{};
    // Grain amplitude is in 12-bit units: 30 steps give 32 before grainScale. The 64 × 64 tile
    // always takes 4096 draws and repeats across the picture.
    const float grainAmp = (20.0f + float(steps) * 0.4f) * grainScale;
    for (auto& g : grain)
        g = int16_t((rng.uniform() - 0.5f) * 2.0f * grainAmp);

    // The vignette as a 16-bit fixed-point factor: per column plus per row.
    std::vector<int32_t> colFall, rowFall;
    if (vignette > 0) {
        colFall.resize(size_t(W));
        rowFall.resize(size_t(H));
        for (int x = 0; x < W; ++x) {
            float v = (float(x) + 0.5f) / float(W) * 2.0f - 1.0f;
            // Each axis falls by v² · vignette / 2, so corners lose the full vignette: 0.35 leaves
            // a corner 65% of its tone.
            colFall[size_t(x)] = int32_t(v * v * vignette * 0.5f * 65536.0f);
        }
        for (int y = 0; y < H; ++y) {
            float v = (float(y) + 0.5f) / float(H) * 2.0f - 1.0f;
            rowFall[size_t(y)] = int32_t(v * v * vignette * 0.5f * 65536.0f);
        }
    }

    RgbImage img(W, H);
    for (int y = 0; y < H; ++y) {
        const uint16_t* in = canvas.at(0, y);
        const int16_t* gr = &grain[size_t((y % kGrain) * kGrain)];
        uint8_t* out = img.row(y);
        if (vignette > 0) {
            for (int x = 0; x < W; ++x) {
                const int32_t keep = 65536 - colFall[size_t(x)] - rowFall[size_t(y)];
                for (int c = 0; c < 3; ++c) {
                    int v = int((int64_t(in[x * 3 + c]) * keep) >> 16) + gr[x % kGrain];
                    out[x * 3 + c] = tone[size_t(std::clamp(v, 0, kToneMax))];
                }
            }
            continue;
        }
        for (int x = 0; x < W * 3; ++x) {
            // The row is a flat run of W·3 channels; x / 3 recovers the pixel so its three
            // channels share one grain value, keeping the grain colourless.
            int v = int(in[x]) + gr[(x / 3) % kGrain];
            out[x] = tone[size_t(std::clamp(v, 0, kToneMax))];
        }
    }
    return img;
}

} // namespace qm::server::painter
