#include "server/Painter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

namespace qm::server {
namespace {

// Smooth fields are computed on a grid this many times coarser than the picture and
// interpolated; only crisp shapes (ridges, orbs, stars) and grain are per pixel.
constexpr int kMaxFieldStep = 4;
constexpr int kToneBits = 12;
constexpr int kToneMax = (1 << kToneBits) - 1;

uint64_t mix64(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t fnv1a(std::string_view text)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() { return mix64(s_ += 0x9e3779b97f4a7c15ULL); }
    float uniform() { return float(next() >> 40) * (1.0f / 16777216.0f); } // [0, 1)
    float range(float a, float b) { return a + (b - a) * uniform(); }
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t s_;
};

struct Vec3 {
    float r = 0, g = 0, b = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Vec3 operator*(Vec3 a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Vec3 mix(Vec3 a, Vec3 b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Vec3 screen(Vec3 a, Vec3 b) { return {1 - (1 - a.r) * (1 - b.r), 1 - (1 - a.g) * (1 - b.g), 1 - (1 - a.b) * (1 - b.b)}; }
const Vec3 kWhite{1, 1, 1};

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float smooth(float t) { t = clamp01(t); return t * t * (3 - 2 * t); }
float fract(float v) { return v - float(int(v)) + (v < 0 ? 1.0f : 0.0f); }

int floorInt(float v)
{
    int i = int(v);
    return v < float(i) ? i - 1 : i;
}

// h, s, v in [0, 1]; piecewise linear, no trigonometry.
Vec3 hsv(float h, float s, float v)
{
    h = fract(h) * 6.0f;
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

struct ColourWord {
    std::string_view name;
    Vec3 rgb;
};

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

std::vector<Vec3> colourWordsIn(const std::string& prompt)
{
    std::vector<Vec3> found;
    std::string word;
    auto flush = [&] {
        for (const auto& cw : kColourWords)
            if (cw.name == word && found.size() < 4)
                found.push_back(cw.rgb);
        word.clear();
    };
    for (unsigned char c : prompt) {
        if (std::isalpha(c))
            word.push_back(char(std::tolower(c)));
        else
            flush();
    }
    flush();
    return found;
}

struct Palette {
    Vec3 deep, base, accent, light, glow;
};

Palette makePalette(const std::string& prompt, Rng& rng)
{
    auto words = colourWordsIn(prompt);
    Palette p;
    float h = rng.uniform();
    float shift = std::array<float, 4>{0.08f, 0.5f, 0.33f, -0.1f}[rng.below(4)];
    if (words.empty()) {
        p.base = hsv(h, rng.range(0.5f, 0.8f), rng.range(0.6f, 0.85f));
        p.accent = hsv(h + shift, rng.range(0.55f, 0.85f), 0.95f);
        p.light = hsv(h + shift * 0.5f, 0.22f, 1.0f);
    } else {
        p.base = words[0];
        p.accent = words.size() > 1 ? words[1] : mix(words[0], hsv(h, 0.6f, 0.95f), 0.3f);
        p.light = words.size() > 2 ? mix(words[2], kWhite, 0.25f) : mix(p.accent, kWhite, 0.55f);
    }
    p.deep = p.base * 0.14f + hsv(h + 0.6f, 0.6f, 0.08f);
    p.glow = mix(p.light, kWhite, 0.45f);
    return p;
}

// Value noise over a seeded lattice; the lattice values and the permutation are tables.
class Noise {
public:
    explicit Noise(uint64_t seed)
    {
        Rng rng(seed);
        for (int i = 0; i < 256; ++i) {
            perm_[i] = uint8_t(i);
            val_[i] = rng.uniform();
        }
        for (int i = 255; i > 0; --i)
            std::swap(perm_[i], perm_[rng.below(i + 1)]);
        for (int i = 0; i < 256; ++i)
            perm_[256 + i] = perm_[i];
    }

    float at(float x, float y) const
    {
        int xi = floorInt(x), yi = floorInt(y);
        float fx = x - float(xi), fy = y - float(yi);
        xi &= 255;
        yi &= 255;
        float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        int a = perm_[xi] + yi, b = perm_[xi + 1] + yi;
        float v00 = val_[perm_[a]], v10 = val_[perm_[b]];
        float v01 = val_[perm_[a + 1]], v11 = val_[perm_[b + 1]];
        float top = v00 + (v10 - v00) * sx, bottom = v01 + (v11 - v01) * sx;
        return top + (bottom - top) * sy;
    }

    float at(float x) const { return at(x, 7.31f); }

    // Fractal sum in [0, 1].
    float fbm(float x, float y, int octaves) const
    {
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

private:
    std::array<uint8_t, 512> perm_{};
    std::array<float, 256> val_{};
};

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
    float t = clamp01((v + (u - 0.5f * s.aspectW) * s.tiltX) / s.aspectH);
    Vec3 c;
    switch (s.style) {
    case PaintStyle::Landscape: {
        c = mix(mix(p.base * 0.75f, p.accent, 0.25f), p.light, smooth(t * 1.6f));
        float cloud = n.fbm(ux, vy * 2.6f + n.at(ux * 0.5f) * s.warp, s.octaves);
        float cover = smooth((cloud - 0.48f) * 3.0f) * clamp01(1.1f - t * 1.5f);
        c = mix(c, mix(p.glow, p.accent, 0.25f), cover * 0.75f);
        break;
    }
    case PaintStyle::Nebula: {
        float q = n.fbm(ux, vy, s.octaves);
        float r = n.fbm(ux + 4.0f * s.warp * q + 1.7f, vy + 4.0f * s.warp * q + 9.2f, s.octaves);
        c = mix(p.deep * 0.6f, p.deep * 1.3f, t);
        float density = smooth((r - 0.36f) * 2.2f);
        Vec3 ramp = r < 0.55f ? mix(p.base, p.accent, smooth((r - 0.3f) * 4.0f))
                              : mix(p.accent, p.light, smooth((r - 0.55f) * 3.5f));
        c = c + ramp * (density * 0.95f);
        float fil = 1.0f - std::fabs(2.0f * q - 1.0f);
        fil *= fil;
        fil *= fil;
        c = c + p.glow * (fil * 0.18f * density);
        break;
    }
    case PaintStyle::Orbs: {
        float d = clamp01(0.5f + (u * s.tiltY + v * (1 - s.tiltY)) - 0.5f * (s.aspectW * s.tiltY + s.aspectH * (1 - s.tiltY)));
        c = mix(mix(p.deep, p.base, smooth(d * 1.3f)), p.accent * 0.8f, smooth(d * 1.4f - 0.6f));
        float b = n.fbm(ux * 0.6f, vy * 2.8f + s.warp * n.at(ux * 0.9f, vy * 0.4f) * 3.0f, s.octaves);
        float band = 1.0f - clamp01(std::fabs(b - 0.5f) * 7.0f);
        c = screen(c, p.light * (band * band * 0.45f));
        break;
    }
    case PaintStyle::Aurora: {
        c = mix(p.deep * 0.5f, mix(p.deep * 1.5f, p.base, 0.25f), smooth(t));
        for (size_t i = 0; i < s.ribbonY.size(); ++i) {
            float line = s.ribbonY[i] + 0.14f * (n.at(u * 2.2f + 31.0f * float(i + 1)) - 0.5f);
            float d = v - line;
            float fall = d < 0 ? 1.0f / (1.0f + d * d * 60.0f) : 1.0f / (1.0f + d * d * 2500.0f);
            float streak = n.fbm(ux * 7.0f + float(i) * 13.0f, vy * 0.35f, s.octaves);
            float k = fall * smooth(streak * 1.6f - 0.3f) * (0.8f - 0.2f * float(i));
            c = c + mix(p.accent, p.base, clamp01(-d * 5.0f)) * k;
        }
        break;
    }
    }
    // A light source and a vignette.
    float dx = u - s.sunX, dy = v - s.sunY;
    float d2 = dx * dx + dy * dy;
    c = screen(c, p.glow * (s.sunGlow / (1.0f + d2 * 40.0f)));
    float vx = (u - 0.5f * s.aspectW) / s.aspectW, vv = (v - 0.5f * s.aspectH) / s.aspectH;
    float vig = 1.0f - 0.9f * (vx * vx + vv * vv);
    out = c * (vig < 0.3f ? 0.3f : vig);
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

uint16_t toFixed(float v)
{
    v = v * float(kToneMax) + 0.5f;
    return uint16_t(v <= 0 ? 0 : (v >= float(kToneMax) ? kToneMax : int(v)));
}

} // namespace

PaintStyle styleForScheduler(const std::string& scheduler)
{
    static constexpr std::pair<std::string_view, PaintStyle> known[] = {
        {"k_lms", PaintStyle::Landscape}, {"euler_a", PaintStyle::Nebula}, {"k_euler_a", PaintStyle::Nebula},
        {"ddim", PaintStyle::Orbs},       {"pndm", PaintStyle::Aurora},   {"k_euler", PaintStyle::Aurora},
        {"dpm", PaintStyle::Orbs},        {"k_heun", PaintStyle::Landscape},
    };
    for (const auto& [name, style] : known)
        if (name == scheduler)
            return style;
    return PaintStyle(fnv1a(scheduler) % 4);
}

RgbImage paint(const PaintRequest& rq)
{
    const int W = std::max(1, rq.width), H = std::max(1, rq.height);
    const int steps = std::clamp(rq.steps, 1, 150);
    const float S = float(std::max(W, H));

    Rng rng(mix64(fnv1a(rq.prompt) ^ mix64(uint64_t(rq.seed) + 0x51ed27a3ULL)));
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
    const int gw = (W - 1) / step + 2, gh = (H - 1) / step + 2;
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
    int ridgeCount = s.style == PaintStyle::Landscape ? 3 + rng.below(2) : (s.style == PaintStyle::Aurora ? 2 : 0);
    for (int k = 0; k < ridgeCount; ++k) {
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
            r.top[size_t(x)] = base - amp * (h - 0.5f) * 2.0f;
        }
        ridges.push_back(std::move(r));
    }

    // Upsample the fields and lay the ridges over them.
    std::vector<uint16_t> buf(size_t(W) * size_t(H) * 3);
    std::vector<int> x0(static_cast<size_t>(W));
    std::vector<float> wx(static_cast<size_t>(W));
    for (int x = 0; x < W; ++x) {
        x0[size_t(x)] = x / step;
        wx[size_t(x)] = float(x % step) / float(step);
    }
    for (int y = 0; y < H; ++y) {
        const int y0 = y / step;
        const float wy = float(y % step) / float(step);
        const float* r0 = &grid[size_t(y0) * size_t(gw) * 4];
        const float* r1 = r0 + size_t(gw) * 4;
        uint16_t* out = &buf[size_t(y) * size_t(W) * 3];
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
                float cover = clamp01(float(y) + 0.5f - top);
                if (cover > 0) {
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

    auto blendLight = [&](int x, int y, Vec3 c, float a) {
        uint16_t* p = &buf[(size_t(y) * size_t(W) + size_t(x)) * 3];
        float vals[3] = {c.r * a, c.g * a, c.b * a};
        for (int i = 0; i < 3; ++i) {
            float base = float(p[i]) / float(kToneMax);
            p[i] = toFixed(1 - (1 - base) * (1 - clamp01(vals[i])));
        }
    };
    auto aboveRidges = [&](int x, int y) {
        for (const Ridge& r : ridges)
            if (float(y) >= r.top[size_t(x)] - 1.0f)
                return false;
        return true;
    };

    // Orbs: soft and crisp discs of light.
    if (s.style == PaintStyle::Orbs || s.style == PaintStyle::Landscape) {
        int count = s.style == PaintStyle::Orbs ? 7 + rng.below(7) + steps / 20 : 1;
        std::vector<Circle> circles;
        for (int i = 0; i < count; ++i) {
            Circle c;
            bool sun = s.style == PaintStyle::Landscape;
            c.x = sun ? s.sunX * S : rng.range(0.0f, float(W));
            c.y = sun ? s.sunY * S : rng.range(0.0f, float(H));
            c.r = S * (sun ? rng.range(0.04f, 0.07f) : rng.range(0.02f, 0.13f));
            c.soft = rng.uniform() < 0.5f ? 1.5f : c.r * rng.range(0.3f, 0.9f);
            c.alpha = sun ? 0.9f : rng.range(0.15f, 0.5f);
            Vec3 choices[3] = {s.pal.accent, s.pal.light, s.pal.glow};
            c.colour = sun ? s.pal.glow : choices[rng.below(3)];
            circles.push_back(c);
        }
        for (const Circle& c : circles) {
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
                    float rim = 0.75f + 0.25f * (d2 / (c.r * c.r));
                    blendLight(x, y, c.colour, c.alpha * cover * rim);
                }
        }
    }

    // Stars for the night styles; more steps, more stars.
    if (s.style == PaintStyle::Nebula || s.style == PaintStyle::Aurora) {
        int count = int(float(W) * float(H) / 2600.0f) + steps * 2;
        for (int i = 0; i < count; ++i) {
            int sx = rng.below(W), sy = rng.below(H);
            float b = rng.uniform();
            b = b * b * b;
            if (!ridges.empty() && !aboveRidges(sx, sy))
                continue;
            Vec3 tint = mix(kWhite, s.pal.light, rng.uniform() * 0.5f);
            if (b < 0.5f) {
                blendLight(sx, sy, tint, 0.3f + b);
                continue;
            }
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    int x = sx + dx, y = sy + dy;
                    if (x < 0 || y < 0 || x >= W || y >= H)
                        continue;
                    float d2 = float(dx * dx + dy * dy);
                    float cross = (dx == 0 || dy == 0) ? 0.35f : 0.0f;
                    blendLight(x, y, tint, b * (1.0f / (1.0f + d2 * 1.5f) + cross / (1.0f + d2)));
                }
        }
    }

    // Tone: contrast curve (from scale) through a table, plus a fine grain (from steps).
    const float contrast = std::clamp(0.55f + float(rq.scale) * 0.09f, 0.6f, 2.2f);
    std::vector<uint8_t> tone(kToneMax + 1);
    for (int i = 0; i <= kToneMax; ++i) {
        float d = float(i) / float(kToneMax) - 0.5f;
        float y = 0.5f + d * contrast / (1.0f + std::fabs(d) * 2.0f * (contrast - 1.0f));
        tone[size_t(i)] = uint8_t(clamp01(y) * 255.0f + 0.5f);
    }
    constexpr int kGrain = 64;
    std::array<int16_t, kGrain * kGrain> grain{};
    const float grainAmp = 20.0f + float(steps) * 0.4f;
    for (auto& g : grain)
        g = int16_t((rng.uniform() - 0.5f) * 2.0f * grainAmp);

    RgbImage img(W, H);
    for (int y = 0; y < H; ++y) {
        const uint16_t* in = &buf[size_t(y) * size_t(W) * 3];
        const int16_t* gr = &grain[size_t((y % kGrain) * kGrain)];
        uint8_t* out = img.row(y);
        for (int x = 0; x < W * 3; ++x) {
            int v = int(in[x]) + gr[(x / 3) % kGrain];
            out[x] = tone[size_t(std::clamp(v, 0, kToneMax))];
        }
    }
    return img;
}

} // namespace qm::server
