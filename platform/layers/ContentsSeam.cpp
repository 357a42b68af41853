/*
 * SurfaceContents holds one surface reference and drops it on destruction, skipping a null
 * surface.
 */
#include "platform/layers/ContentsSeam.h"

#include <cairo.h>

namespace qm {

SurfaceContents::SurfaceContents(cairo_surface_t* surface, Size pointSize) : surface_(surface), size_(pointSize) {}
SurfaceContents::~SurfaceContents()
{
    if (surface_)
        cairo_surface_destroy(surface_);
}

} // namespace qm
