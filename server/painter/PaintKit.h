#pragma once
// The painter's small toolbox: hashing, a seeded generator, colours, value noise, the
// colour words of prompts and the 12-bit working canvas with its final tone pass.

#include "server/RgbImage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::server::painter {

inline uint64_t mix64(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

inline uint64_t fnv1a(std::string_view text)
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
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Vec3 mix(Vec3 a, Vec3 b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Vec3 screen(Vec3 a, Vec3 b) { return {1 - (1 - a.r) * (1 - b.r), 1 - (1 - a.g) * (1 - b.g), 1 - (1 - a.b) * (1 - b.b)}; }
inline float luma(Vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
inline constexpr Vec3 kWhite{1, 1, 1};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smooth(float t) { t = clamp01(t); return t * t * (3 - 2 * t); }
inline float fract(float v) { return v - float(int(v)) + (v < 0 ? 1.0f : 0.0f); }
inline int floorInt(float v)
{
    int i = int(v);
    return v < float(i) ? i - 1 : i;
}

// h, s, v in [0, 1]; piecewise linear, no trigonometry.
Vec3 hsv(float h, float s, float v);

// The colour words of a prompt in order, at most four.
std::vector<Vec3> colourWordsIn(const std::string& prompt);

struct Palette {
    Vec3 deep, base, accent, light, glow;
};

// Colour words first; without them a random harmony. Draws from `rng` either way.
Palette makePalette(const std::string& prompt, Rng& rng);

// Value noise over a seeded lattice; the lattice values and the permutation are tables.
class Noise {
public:
    explicit Noise(uint64_t seed);
    float at(float x, float y) const;
    float at(float x) const { return at(x, 7.31f); }
    // Fractal sum in [0, 1].
    float fbm(float x, float y, int octaves) const;

private:
    std::array<uint8_t, 512> perm_{};
    std::array<float, 256> val_{};
};

inline constexpr int kToneBits = 12;
inline constexpr int kToneMax = (1 << kToneBits) - 1;

inline uint16_t toFixed(float v)
{
    v = v * float(kToneMax) + 0.5f;
    return uint16_t(v <= 0 ? 0 : (v >= float(kToneMax) ? kToneMax : int(v)));
}

// Pictures up to this many pixels keep their working buffers per thread for the next one;
// bigger ones give them back, so a rare huge picture does not stay resident in every worker.
inline constexpr size_t kKeptWorkingPixels = 1024 * 1024;

// The working picture: 12-bit RGB, so gradients survive the contrast curve. Its pixels
// start undefined (every painting covers them first); the storage is kept per thread and
// reused, so painting does not fault in fresh pages each time.
struct Canvas {
    int width = 0, height = 0;
    std::vector<uint16_t> px; // width * height * 3

    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    uint16_t* at(int x, int y) { return &px[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const uint16_t* at(int x, int y) const { return &px[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    Vec3 colour(int x, int y) const
    {
        const uint16_t* p = at(x, y);
        constexpr float k = 1.0f / float(kToneMax);
        return {float(p[0]) * k, float(p[1]) * k, float(p[2]) * k};
    }
    void set(int x, int y, Vec3 c)
    {
        uint16_t* p = at(x, y);
        p[0] = toFixed(c.r);
        p[1] = toFixed(c.g);
        p[2] = toFixed(c.b);
    }
    // Adds light: a screen blend of c at strength a.
    void blendLight(int x, int y, Vec3 c, float a);
    // Paints c over the pixel with coverage a.
    void blendOver(int x, int y, Vec3 c, float a);
};

// A soft-edged disc: light is screen-blended, otherwise painted over.
void paintDisc(Canvas& canvas, float cx, float cy, float r, float soft, Vec3 colour, float alpha, bool light);

// An anti-aliased line `width` pixels wide, screen-blended.
void paintLine(Canvas& canvas, float x0, float y0, float x1, float y1, float width, Vec3 colour, float alpha);

// The contrast curve (from the guidance scale) and a fine grain (from the steps), down
// to 8 bits. `grainScale` softens the grain (1 is the usual amount); 
// `vignette` darkens the corners by up to that share on the way.
RgbImage finishTones(const Canvas& canvas, double scale, int steps, Rng& rng, float grainScale = 1.0f,
                     float vignette = 0.0f);

} // namespace qm::server::painter
