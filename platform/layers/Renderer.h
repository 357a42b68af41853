#pragma once
// Draws a layer tree with cairo: presentation values, transforms, opacity groups,
// clipping to (rounded) bounds, masks, blurred shadows, gradients, shapes, text and
// contents. Shadows, text and resampled pictures are kept between frames while their
// layer is unchanged, and layers outside the clip are skipped.

#include "platform/layers/Layer.h"

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace qm {

class Renderer {
public:
    struct Stats {
        uint64_t layersDrawn = 0;
        uint64_t layersCulled = 0;
        uint64_t shadowsBlurred = 0;
        uint64_t contentCacheHits = 0;
        // Pictures drawn scaled are kept resampled to their device size once it holds
        // for two frames; these count the copies made and the frames that reused one.
        uint64_t scaledCopiesMade = 0;
        uint64_t scaledCopyHits = 0;
    };

    // Draws `root` placed by its own position and transform into `cr`, whose current
    // matrix maps points to device pixels.
    void render(const Layer& root, cairo_t* cr);
    // Draws the layer's own bounds space (its position and transform ignored).
    void renderContents(const Layer& layer, cairo_t* cr);
    // A new ARGB32 surface of the layer's bounds size × scale holding its rendering;
    // the caller owns it. Its device scale is set, so it is `scale` pixels per point.
    cairo_surface_t* renderToSurface(const Layer& layer, double scale);
    // The same as a picture of the layer's bounds size at `scale`.
    Picture renderToPicture(const Layer& layer, double scale);

    const Stats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }
    // The stamp the last drawing by this renderer left on every layer it drew (culled
    // layers keep older ones). Stamps rise across all renderers.
    uint64_t frameStamp() const { return frameStamp_; }

private:
    void drawLayer(cairo_t* cr, const Layer& layer, bool applyOwnTransform);
    void drawBody(cairo_t* cr, const Layer& layer, const LayerProps& p);
    void drawShadow(cairo_t* cr, const Layer& layer, const LayerProps& p);
    void drawOwnContent(cairo_t* cr, const Layer& layer, const LayerProps& p);
    void begin();
    // Draws the contents picture from a copy resampled to the device pixels of `dst`;
    // false when it must be drawn directly.
    bool drawScaledCopy(cairo_t* cr, const Layer& layer, const Picture& picture, const Rect& dst);
    Stats stats_;
    uint64_t frameStamp_ = 0;
};

// Box-blurs an A8 surface three times in place, close to a Gaussian of `sigma` pixels.
void blurAlphaSurface(cairo_surface_t* surface, double sigma);

} // namespace qm
