/*
 * Turns a scene's layout and the reading of its prompt into an Atmosphere. A table row picked by
 * the time of day gives the base sky, light, stars, windows and clouds. The layout's sky objects,
 * the prompt's colour words, the weather and a neon finish then adjust it, in that order. Fog and
 * cloud colours are derived last from the result, and lit and shaded apply the final light to
 * surface colours.
 */
#include "server/painter/Atmosphere.h"

#include <algorithm>
#include <array>

namespace qm::server::painter {
namespace {

// One row of base light per time of day; the initialisers in kTimes follow this field order: four
// colours, five strengths, then the two disc flags.
struct TimeLight {
    Vec3 zenith, horizon, sun, ambient;
    float direct, glow, stars, windows, clouds;
    bool sunDisc, moonDisc;
};

// Rows are read by the numeric value of layout.time, so their order has to follow the TimeOfDay
// enumerators' order.
constexpr std::array<TimeLight, kTimeCount> kTimes{{
    // dawn
    {{0.22f, 0.28f, 0.52f}, {1.0f, 0.7f, 0.56f}, {1.0f, 0.8f, 0.58f}, {0.86f, 0.74f, 0.72f}, 0.6f, 0.75f, 0.15f, 0.35f, 0.35f, true, false},
    // morning
    {{0.28f, 0.5f, 0.86f}, {0.8f, 0.88f, 0.96f}, {1.0f, 0.96f, 0.86f}, {0.96f, 0.96f, 0.93f}, 0.8f, 0.45f, 0, 0, 0.35f, true, false},
    // noon
    {{0.15f, 0.38f, 0.84f}, {0.64f, 0.8f, 0.96f}, {1.0f, 1.0f, 0.95f}, {1.0f, 1.0f, 1.0f}, 1.0f, 0.35f, 0, 0, 0.3f, true, false},
    // sunset
    {{0.3f, 0.2f, 0.46f}, {1.0f, 0.52f, 0.2f}, {1.0f, 0.62f, 0.26f}, {0.9f, 0.62f, 0.46f}, 0.7f, 0.85f, 0.05f, 0.5f, 0.4f, true, false},
    // dusk
    {{0.07f, 0.08f, 0.22f}, {0.94f, 0.45f, 0.3f}, {1.0f, 0.5f, 0.32f}, {0.42f, 0.36f, 0.46f}, 0.25f, 0.6f, 0.5f, 0.85f, 0.3f, false, false},
    // night
    {{0.008f, 0.012f, 0.04f}, {0.05f, 0.07f, 0.15f}, {0.92f, 0.93f, 0.86f}, {0.21f, 0.24f, 0.35f}, 0.22f, 0.25f, 1.0f, 1.0f, 0.2f, false, true},
}};

} // namespace

Vec3 Atmosphere::lit(Vec3 c) const
{
    // Ambient tints the colour and the sun adds up to 30% more of it in its own colour, clamped to
    // 0..1: a 0.5 grey at noon gives 0.5 + 0.5 × 1 × 0.3 = 0.65.
    Vec3 v = c * ambient + (sunColour * c) * (directLight * 0.3f);
    return {clamp01(v.r), clamp01(v.g), clamp01(v.b)};
}

Vec3 Atmosphere::shaded(Vec3 c) const
{
    // The shaded side keeps half of the ambient-tinted colour, a little more when direct light is
    // weak: the factor is 0.5 at noon (direct 1) and 0.578 at night (direct 0.22).
    return c * ambient * (0.5f + 0.1f * (1.0f - directLight));
}

Atmosphere makeAtmosphere(const SceneLayout& layout, const PromptReading& reading, const std::string& prompt, Rng& rng)
{
    const TimeLight& t = kTimes[size_t(layout.time)];
    Atmosphere a;
    // makePalette draws from rng before the cloud jitter below, so these draws must keep their
    // order for one rng state to give the same atmosphere.
    a.palette = makePalette(prompt, rng);
    a.colourWords = colourWordsIn(prompt);
    a.zenith = t.zenith;
    a.horizon = t.horizon;
    a.sunColour = t.sun;
    a.ambient = t.ambient;
    a.directLight = t.direct;
    a.sunGlow = t.glow;
    a.starAmount = t.stars;
    a.windowGlow = t.windows;
    // Cover varies between 60% and 130% of the table value: noon's 0.3 becomes 0.18 to 0.39.
    a.cloudCover = t.clouds * rng.range(0.6f, 1.3f);
    // A sun asked for by the layout shows at any time but night, and a moon at any time but noon.
    a.sunDisc = t.sunDisc || (layout.sun && layout.time != TimeOfDay::Night);
    a.moonDisc = t.moonDisc || (layout.moon && layout.time != TimeOfDay::Noon);
    if (layout.stars || layout.galaxy || layout.nebula)
        a.starAmount = std::max(a.starAmount, 0.6f);
    if (layout.clouds)
        a.cloudCover = std::max(a.cloudCover, 0.65f);

    // Colour words tint the sky; the subjects take them at full strength.
    if (!a.colourWords.empty()) {
        // Each sky colour moves part way towards a palette colour scaled by the table colour's
        // brightness, so a tinted night sky stays dark.
        a.zenith = mix(a.zenith, a.palette.base * (0.25f + 0.6f * luma(t.zenith)), 0.4f);
        a.horizon = mix(a.horizon, a.palette.light * (0.3f + 0.7f * luma(t.horizon)), 0.35f);
    }

    // A storm also counts as rain, so the branch below runs for it and picks the storm strengths.
    a.rain = reading.has(Weather::Rain) || reading.has(Weather::Storm);
    a.snow = reading.has(Weather::Snow);
    a.storm = reading.has(Weather::Storm);
    const Vec3 grey{0.42f, 0.45f, 0.5f};
    if (a.storm || a.rain) {
        float k = a.storm ? 0.6f : 0.4f;
        a.zenith = mix(a.zenith, grey * (0.3f + 0.5f * luma(t.zenith)), k);
        a.horizon = mix(a.horizon, grey * (0.4f + 0.6f * luma(t.horizon)), k);
        a.ambient = a.ambient * (a.storm ? 0.62f : 0.78f);
        a.directLight *= 0.4f;
        // A storm sets cover to 0.95 outright, while rain only raises it to at least 0.75.
        a.cloudCover = a.storm ? 0.95f : std::max(a.cloudCover, 0.75f);
        a.sunDisc = false;
        a.starAmount *= 0.2f;
    }
    if (a.snow) {
        a.zenith = mix(a.zenith, Vec3{0.7f, 0.74f, 0.8f} * (0.2f + luma(t.zenith)), 0.3f);
        a.horizon = mix(a.horizon, Vec3{0.85f, 0.87f, 0.9f} * (0.3f + 0.7f * luma(t.horizon)), 0.35f);
        a.cloudCover = std::max(a.cloudCover, 0.55f);
        a.directLight *= 0.7f;
    }
    if (reading.has(Weather::Fog)) {
        a.haze = 0.85f;
        a.directLight *= 0.6f;
        a.starAmount *= 0.3f;
    }
    // This comes after the weather, so neon lifts even a storm's dimmed ambient to at least 0.6.
    if (reading.finish == Finish::Neon) {
        // Neon outlines what stands out: light the scene enough to have edges, and the
        // lamps all on.
        a.ambient = {std::max(a.ambient.r, 0.6f), std::max(a.ambient.g, 0.6f), std::max(a.ambient.b, 0.65f)};
        a.windowGlow = 1.0f;
    }
    // Derived last so the fog and cloud colours follow every change above; in rain the lit cloud
    // colour is then greyed further.
    a.fogColour = mix(a.horizon, kWhite * (0.2f + 0.8f * luma(a.horizon)), 0.6f);
    a.cloudLit = mix(kWhite * (0.35f + 0.65f * luma(a.ambient)), a.sunColour * luma(a.ambient), 0.35f);
    a.cloudShade = mix(a.zenith, a.horizon, 0.5f) * 0.75f;
    if (a.storm || a.rain)
        a.cloudLit = mix(a.cloudLit, grey * 0.7f, 0.6f);
    return a;
}

} // namespace qm::server::painter
