#pragma once
// Light and weather of a scene: the sky's gradient, the colour and strength of the sun or
// moon, how lit surfaces are, stars, lit windows, cloud cover, rain, snow and fog.

#include "server/painter/Layout.h"
#include "server/painter/PaintKit.h"

#include <string>
#include <vector>

namespace qm::server::painter {

struct Atmosphere {
    Vec3 zenith, horizon;    // the sky's gradient
    Vec3 sunColour;          // the sun's (or moon's) disc and direct light
    Vec3 ambient;            // multiplies the natural colours of lit surfaces
    float directLight = 1;   // 0..1, how much the light side is brighter
    float sunGlow = 0.5f;    // the halo around the sun
    float starAmount = 0;    // 0..1
    float windowGlow = 0;    // 0..1, lamps and windows
    float cloudCover = 0.3f; // 0..1
    float haze = 0;          // 0..1, fog
    Vec3 fogColour;
    Vec3 cloudLit, cloudShade;
    bool sunDisc = false, moonDisc = false;
    bool rain = false, snow = false, storm = false;
    Palette palette;
    std::vector<Vec3> colourWords; // steer the subjects' colours and tint the sky

    // A surface colour under this light, on its lit or its shaded side.
    Vec3 lit(Vec3 c) const;
    Vec3 shaded(Vec3 c) const;
    // Night is 1, full day 0.
    float darkness() const { return 1.0f - clamp01(luma(ambient)); }
};

Atmosphere makeAtmosphere(const SceneLayout& layout, const PromptReading& reading, const std::string& prompt,
                          Rng& rng);

} // namespace qm::server::painter
