#pragma once
// Temporary seam until Picture lands in platform/graphics: the pixels a layer shows as
// its contents, a premultiplied ARGB32 cairo surface with a size in points.

#include "platform/graphics/Geometry.h"

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace qm {

class LayerContents {
public:
    virtual ~LayerContents() = default;
    virtual cairo_surface_t* surface() const = 0; // owned by the contents
    virtual Size pointSize() const = 0;
};

using ContentsRef = std::shared_ptr<const LayerContents>;

// Contents backed by a surface this object owns (tests, the renderer's snapshots).
class SurfaceContents final : public LayerContents {
public:
    // Takes over one reference of `surface`.
    SurfaceContents(cairo_surface_t* surface, Size pointSize);
    ~SurfaceContents() override;
    SurfaceContents(const SurfaceContents&) = delete;
    SurfaceContents& operator=(const SurfaceContents&) = delete;
    cairo_surface_t* surface() const override { return surface_; }
    Size pointSize() const override { return size_; }

private:
    cairo_surface_t* surface_;
    Size size_;
};

} // namespace qm
