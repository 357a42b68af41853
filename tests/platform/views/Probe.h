/*
 * Renders a window for pixel checks: renderWindow prepares a frame, snapshots it into a cairo
 * surface, copies that into a Picture at the window's scale and releases the surface, then probe
 * maps point coordinates to pixels and channelDistance compares two colours.
 */
#pragma once
// Pixel probes of a rendered window, in window points.

#include "platform/graphics/Picture.h"
#include "platform/views/Window.h"

#include <cairo.h>

namespace qm::test {

inline Picture renderWindow(Window& window)
{
    window.prepareFrame();
    cairo_surface_t* s = window.snapshot();
    Picture p = Picture::fromSurface(s, window.scale());
    cairo_surface_destroy(s);
    return p;
}

inline Rgba8 probe(const Picture& p, Point at)
{
    // Points are scaled and truncated, so at scale 2 the point (10.6, 3) reads pixel (21, 6).
    return p.pixel(int(at.x * p.scale()), int(at.y * p.scale()));
}

inline int channelDistance(Rgba8 a, Rgba8 b)
{
    // Largest per-channel gap, so (10, 20, 30, 255) against (13, 20, 25, 255) gives 5.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

} // namespace qm::test
