// Backdrops that are drawn rather than computed: streets and alleys seen down their length,
// and the life on the sea floor. In picture pixels.
#include "server/painter/MotifPainter.h"
#include "server/painter/MotifShapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::server::painter {

using namespace shapes;

namespace {

// One side of a street: buildings receding from the picture's edge towards the vanishing
// point, at depths 1 (the edge) to `farDepth`.
struct Facade {
    // nearX is the wall's x at depth 1, the picture's edge, and heights are given as their y at
    // that depth.
    float vanishX, horizon, nearX, bottomNear;
    // Divides the offset from the vanishing point by the depth: with vanishX 500 and nearX 0,
    // depth 1 gives 0, depth 2 gives 250, and large depths approach 500.
    float x(float z) const { return vanishX + (nearX - vanishX) / z; }
    float y(float heightNear, float z) const { return horizon + (heightNear - horizon) / z; }
};

// Adds the wall face between depths za and zb to the path, its top going from topA to topB and its
// bottom at `bottom`, all as near-depth y; the caller fills it.
void quad(cairo_t* cr, const Facade& f, float za, float zb, float topA, float topB, float bottom)
{
    poly(cr, {f.x(za), f.y(topA, za), f.x(zb), f.y(topB, zb), f.x(zb), f.y(bottom, zb), f.x(za), f.y(bottom, za)});
}

} // namespace

void drawStreet(MotifPainter& m, bool alley, Rng& rng)
{
    cairo_t* cr = m.cr();
    const SceneLayout& L = m.layout();
    const Atmosphere& a = m.atmosphere();
    const float W = float(L.width), H = float(L.height), hz = L.horizon, vx = L.vanishX;
    // The half width the street keeps at its far end, narrower for an alley.
    const float farHalf = W * (alley ? 0.04f : 0.09f);
    const float bottomNear = H * (alley ? 0.9f : 0.82f);

    // The road and pavements.
    cairo_rectangle(cr, 0, hz, W, H - hz);
    cairo_pattern_t* road = cairo_pattern_create_linear(0, hz, 0, H);
    // The far road is mixed with the horizon colour so it fades into the distance.
    Vec3 far = mix(a.lit(Vec3{0.3f, 0.3f, 0.33f}), a.horizon, 0.4f), near = a.lit(Vec3{0.14f, 0.14f, 0.16f});
    cairo_pattern_add_color_stop_rgb(road, 0, far.r, far.g, far.b);
    cairo_pattern_add_color_stop_rgb(road, 1, near.r, near.g, near.b);
    cairo_set_source(cr, road);
    cairo_fill(cr);
    cairo_pattern_destroy(road);
    if (!alley) {
        for (int i = 0; i < 8; ++i) {
            // Eight centre-line dashes, each 0.7 deep with gaps of 0.9, projected like the facades
            // onto the picture's middle column; taking 1.05 × H as the near ground puts the first
            // dash's near end just below the bottom edge.
            float z0 = 1.0f + float(i) * 1.6f, z1 = z0 + 0.7f;
            float y0 = hz + (H * 1.05f - hz) / z0, y1 = hz + (H * 1.05f - hz) / z1;
            float w0 = W * 0.012f / z0 * 2, w1 = W * 0.012f / z1 * 2;
            float x0 = vx + (W * 0.5f - vx) / z0, x1 = vx + (W * 0.5f - vx) / z1;
            poly(cr, {x0 - w0, y0, x1 - w1, y1, x1 + w1, y1, x0 + w0, y0});
        }
        // Every dash added above is filled in this one call.
        m.fillFlat(Vec3{0.85f, 0.8f, 0.55f}, 0.8f);
    }

    // Facades on both sides, a few buildings deep.
    const Vec3 glowColours[4] = {{1.0f, 0.25f, 0.7f}, {0.2f, 0.9f, 1.0f}, {1.0f, 0.7f, 0.25f}, {0.6f, 0.4f, 1.0f}};
    for (int side = -1; side <= 1; side += 2) {
        // Side -1 is the left wall, starting at x 0; side 1 is the right wall, starting at W.
        Facade f{vx, hz, side < 0 ? 0.0f : W, bottomNear};
        const float farX = vx + float(side) * farHalf;
        // The depth where the wall reaches farX: with W 1000, vanishX 500 and a street, the left
        // wall gets (0 − 500) / (410 − 500) ≈ 5.6. The floor of 1.5 still leaves a depth to fill
        // when the ratio comes out small.
        const float farDepth = std::max(1.5f, (f.nearX - vx) / (farX - vx));
        // The left wall is lit when lightSide is positive, the right wall otherwise.
        const bool litSide = (side < 0) == (L.lightSide > 0);
        float z = 1.0f;
        while (z < farDepth) {
            // Each building's depth grows in proportion to z, so buildings look of similar width
            // once projected; the last one is cut at farDepth.
            float z1 = std::min(farDepth, z + rng.range(0.6f, 1.6f) * z);
            // Roof heights are y at the near edge, and negative values put the roof above the
            // picture's top; alley walls rise higher.
            float top = alley ? rng.range(-0.4f, 0.05f) * H : rng.range(-0.2f, 0.25f) * H;
            Vec3 wall = hsv(rng.range(0.02f, 0.12f), rng.range(0.15f, 0.45f), rng.range(0.35f, 0.65f));
            quad(cr, f, z, z1, top, top, bottomNear);
            {
                Vec3 c = litSide ? a.lit(wall) : a.shaded(wall);
                // Farther buildings take up to 45% of the horizon colour.
                c = mix(c, a.horizon, clamp01((z - 1.0f) / farDepth) * 0.45f);
                cairo_set_source_rgb(cr, c.r, c.g, c.b);
                cairo_fill(cr);
            }
            // Windows in rows and columns of the facade.
            const int cols = std::max(1, int((z1 - z) / z * 3.0f)), rows = 4 + m.detail() / 2;
            for (int c = 0; c < cols; ++c)
                for (int r = 0; r < rows; ++r) {
                    float za = z + (z1 - z) * (float(c) + 0.25f) / float(cols), zb = z + (z1 - z) * (float(c) + 0.7f) / float(cols);
                    // Window rows span from the roof down to 0.12 × H above the street, leaving
                    // the ground floor plain.
                    float t0 = top + (bottomNear - H * 0.12f - top) * (float(r) + 0.2f) / float(rows);
                    float t1 = top + (bottomNear - H * 0.12f - top) * (float(r) + 0.7f) / float(rows);
                    quad(cr, f, za, zb, t0, t0, t1);
                    // The lit share of windows rises with windowGlow, from 15% at noon to 75% at
                    // night.
                    if (rng.uniform() < 0.15f + 0.6f * a.windowGlow)
                        m.fillGlow(Vec3{1.0f, 0.82f, 0.5f});
                    else
                        m.fillFlat(Vec3{0.12f, 0.14f, 0.18f}, 0.8f);
                }
            // Signs hang off the walls; in an alley they glow.
            if (alley || rng.uniform() < 0.35f) {
                float zs = z + (z1 - z) * 0.5f;
                float sx = f.x(zs), sy = f.y(bottomNear - H * rng.range(0.25f, 0.45f), zs);
                float sw = W * 0.05f / zs, sh = H * rng.range(0.08f, 0.16f) / zs;
                Vec3 gc = glowColours[rng.below(4)];
                // The sign sticks out from the wall towards the street's middle: rightwards on the
                // left side and leftwards on the right.
                cairo_rectangle(cr, side < 0 ? sx : sx - sw, sy, sw, sh);
                m.fillGlow(gc, alley ? 0.7f : 0.35f);
                m.halo(side < 0 ? sx + sw * 0.5f : sx - sw * 0.5f, sy + sh * 0.5f, sh * 1.4f, gc,
                       (alley ? 0.4f : 0.2f) * (0.3f + a.windowGlow));
                if (a.rain) {
                    // Its reflection on the wet ground.
                    float gy = f.y(bottomNear, zs);
                    // The reflection reaches half the distance to the picture's bottom, shrunk by
                    // depth, plus 2 pixels so even far signs leave a trace.
                    cairo_rectangle(cr, side < 0 ? sx : sx - sw, gy, sw, (H - gy) * 0.5f / zs + 2);
                    cairo_pattern_t* pat = cairo_pattern_create_linear(0, gy, 0, gy + (H - gy) * 0.5f / zs + 2);
                    cairo_pattern_add_color_stop_rgba(pat, 0, gc.r, gc.g, gc.b, 0.35);
                    cairo_pattern_add_color_stop_rgba(pat, 1, gc.r, gc.g, gc.b, 0);
                    cairo_set_source(cr, pat);
                    cairo_fill(cr);
                    cairo_pattern_destroy(pat);
                }
            }
            z = z1;
        }
    }
    if (alley) {
        // Cables slung across.
        for (int i = 0; i < 3 + m.detail() / 3; ++i) {
            float z = rng.range(1.2f, 5.0f);
            float y = hz + (rng.range(-0.3f, 0.1f) * H - hz) / z;
            // Both ends sit on the walls at the cable's depth, and the middle sags by 0.05 × H /
            // z.
            float xl = vx + (0.0f - vx) / z, xr = vx + (W - vx) / z;
            cairo_move_to(cr, xl, y);
            cairo_curve_to(cr, xl + (xr - xl) * 0.3f, y + H * 0.05f / z, xl + (xr - xl) * 0.7f, y + H * 0.05f / z, xr, y);
        }
        cairo_set_line_width(cr, std::max(1.0f, W / 400.0f));
        cairo_set_source_rgba(cr, 0.05, 0.05, 0.06, 0.9);
        cairo_stroke(cr);
    }
}

void drawSeaFloor(MotifPainter& m, Rng& rng)
{
    cairo_t* cr = m.cr();
    const SceneLayout& L = m.layout();
    const Atmosphere& a = m.atmosphere();
    const float W = float(L.width), H = float(L.height), S = std::max(W, H);
    const float floorY = L.waterBottom;
    // Seaweed swaying up from the floor.
    for (int i = 0; i < 6 + m.detail(); ++i) {
        // Each strand starts 2% of the longer side below the floor line and bends by up to ±4% of
        // it.
        float x = rng.range(0.0f, W), h = H * rng.range(0.12f, 0.35f), sway = S * rng.range(-0.04f, 0.04f);
        cairo_move_to(cr, x, floorY + S * 0.02f);
        cairo_curve_to(cr, x + sway, floorY - h * 0.33f, x - sway, floorY - h * 0.66f, x + sway * 0.5f, floorY - h);
        Vec3 c = a.lit(Vec3{0.12f, 0.45f, 0.3f} * rng.range(0.7f, 1.2f));
        cairo_set_line_width(cr, S * rng.range(0.006f, 0.014f));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_stroke(cr);
    }
    // Corals: round heads and branching fans.
    static const std::array<Vec3, 4> corals{{{0.96f, 0.45f, 0.55f}, {1.0f, 0.6f, 0.3f}, {0.62f, 0.36f, 0.82f}, {0.95f, 0.82f, 0.4f}}};
    for (int i = 0; i < 7 + m.detail(); ++i) {
        float x = rng.range(0.0f, W), y = floorY + S * rng.range(0.0f, 0.04f), s = S * rng.range(0.025f, 0.07f);
        // Colour words from the prompt replace the coral colours when there are any.
        Vec3 c = a.colourWords.empty() ? corals[size_t(rng.below(4))] : a.colourWords[size_t(rng.below(int(a.colourWords.size())))];
        // Half are round heads of five overlapping blobs filled as one shape; the rest are fans of
        // six strokes spread ±0.9 radians around straight up.
        if (rng.uniform() < 0.5f) {
            for (int k = 0; k < 5; ++k)
                circle(cr, x + rng.range(-0.6f, 0.6f) * s, y - rng.range(0.2f, 0.8f) * s, s * rng.range(0.3f, 0.5f));
            m.fillLit(c, x - s, x + s);
        } else {
            for (int k = 0; k < 6; ++k) {
                float ang = -1.57f + rng.range(-0.9f, 0.9f);
                cairo_move_to(cr, x, y);
                cairo_curve_to(cr, x + std::cos(ang) * s * 0.6f, y + std::sin(ang) * s * 0.5f, x + std::cos(ang) * s, y + std::sin(ang) * s * 1.2f,
                               x + std::cos(ang) * s * 1.3f, y + std::sin(ang) * s * 1.6f);
            }
            Vec3 lc = a.lit(c);
            cairo_set_line_width(cr, s * 0.12f);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_source_rgb(cr, lc.r, lc.g, lc.b);
            cairo_stroke(cr);
        }
    }
    // Bubbles rising.
    cairo_set_line_width(cr, std::max(0.8f, S / 600.0f));
    for (int i = 0; i < 10 + m.detail() * 2; ++i)
        circle(cr, rng.range(0.0f, W), rng.range(0.0f, floorY), S * rng.range(0.003f, 0.01f));
    cairo_set_source_rgba(cr, 0.85, 0.95, 1.0, 0.55);
    cairo_stroke(cr);
}

} // namespace qm::server::painter
