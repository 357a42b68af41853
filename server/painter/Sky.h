#pragma once
// The sky of a scene and what shines in it: the gradient, clouds (their kind picked by
// the sampler), galaxies and nebulae, the sun, the moon, stars, planets and, for one of
// the samplers, soft orbs of light in front of everything.

#include "server/Painter.h"
#include "server/painter/Atmosphere.h"
#include "server/painter/Layout.h"
#include "server/painter/PaintKit.h"

#include <vector>

namespace qm::server::painter {

// The smooth colour of the sky (or of the water, under the surface) and a texture value,
// computed on a coarse grid and interpolated. Rows below the horizon carry on the
// horizon's colour, which water reflects.
class SkyField {
public:
    SkyField(const SceneLayout& layout, const Atmosphere& atmosphere, PaintStyle variant, const Noise& noise,
             int octaves, Rng& rng);

    // Fills the whole canvas with the sky.
    void fill(Canvas& canvas) const;
    // The texture value at a pixel, 0..1; a whole row of them into `out` (width values).
    float texture(int x, int y) const;
    void textureRow(int y, float* out) const;

private:
    struct Params;
    void sample(const Params& p, float u, float v, float out[4]) const;

    const SceneLayout& layout_;
    const Atmosphere& atmo_;
    PaintStyle variant_;
    const Noise& noise_;
    int octaves_;
    float freq_, warp_, offX_, offY_, galaxySin_, galaxyCos_, galaxyX_, galaxyY_;
    int step_ = 1, gw_ = 0, gh_ = 0;
    std::vector<float> grid_; // r, g, b, texture
};

// Stars, the sun and moon, and planets, painted over the sky before anything stands in
// front of them.
void paintSkyBodies(Canvas& canvas, const SceneLayout& layout, const Atmosphere& atmosphere, const Noise& noise,
                    int steps, Rng& rng);

// Soft discs of light over the finished scene.
void paintOrbs(Canvas& canvas, const Atmosphere& atmosphere, int steps, Rng& rng);

} // namespace qm::server::painter
