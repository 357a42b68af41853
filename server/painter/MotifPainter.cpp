#include "server/painter/MotifPainter.h"

#include <algorithm>
#include <cmath>

namespace qm::server::painter {
namespace {

void setColour(cairo_t* cr, Vec3 c, float alpha)
{
    cairo_set_source_rgba(cr, clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(alpha));
}

// Where a reflection of this placement would meet the water, if it stands in any.
std::optional<float> waterline(const SceneLayout& L, const Placement& p)
{
    if (L.water == Water::None || L.water == Water::River)
        return std::nullopt;
    if (p.surface == Surface::Water)
        return p.base;
    if (p.surface == Surface::Ground && p.base <= L.horizon + 1.5f && !p.rides)
        return L.horizon;
    return std::nullopt;
}

} // namespace

MotifPainter::MotifPainter(const SceneLayout& layout, const Atmosphere& atmosphere, int steps)
    : layout_(layout), atmo_(atmosphere), detail_(std::clamp(1 + steps / 20, 1, 8))
{
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, layout.width), std::max(1, layout.height));
    cr_ = cairo_create(surface_);
}

MotifPainter::~MotifPainter()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void MotifPainter::fillLit(Vec3 colour, float x0, float x1, float alpha)
{
    cairo_pattern_t* pat = cairo_pattern_create_linear(x0, 0, x1, 0);
    Vec3 lit = atmo_.lit(colour), shade = atmo_.shaded(colour);
    Vec3 from = lightSide_ > 0 ? shade : lit, to = lightSide_ > 0 ? lit : shade;
    cairo_pattern_add_color_stop_rgba(pat, 0, from.r, from.g, from.b, alpha);
    cairo_pattern_add_color_stop_rgba(pat, 0.5, (from.r + to.r) * 0.5, (from.g + to.g) * 0.5, (from.b + to.b) * 0.5, alpha);
    cairo_pattern_add_color_stop_rgba(pat, 1, to.r, to.g, to.b, alpha);
    cairo_set_source(cr_, pat);
    cairo_fill(cr_);
    cairo_pattern_destroy(pat);
}

void MotifPainter::fillFlat(Vec3 colour, float alpha)
{
    setColour(cr_, atmo_.lit(colour), alpha);
    cairo_fill(cr_);
}

void MotifPainter::fillGlow(Vec3 colour, float dayAlpha)
{
    float glow = dayAlpha + (1.0f - dayAlpha) * atmo_.windowGlow;
    Vec3 day = atmo_.shaded(colour * 0.6f);
    setColour(cr_, mix(day, colour, glow), 1.0f);
    cairo_fill(cr_);
}

void MotifPainter::halo(float x, float y, float radius, Vec3 colour, float alpha)
{
    if (alpha <= 0.01f || radius <= 0)
        return;
    cairo_pattern_t* pat = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(pat, 0, colour.r, colour.g, colour.b, clamp01(alpha));
    cairo_pattern_add_color_stop_rgba(pat, 0.35, colour.r, colour.g, colour.b, clamp01(alpha * 0.35f));
    cairo_pattern_add_color_stop_rgba(pat, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr_, pat);
    cairo_arc(cr_, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr_);
    cairo_pattern_destroy(pat);
}

Vec3 MotifPainter::colourFor(const Placement& p, Vec3 natural) const
{
    const auto& words = atmo_.colourWords;
    if (p.role < int(words.size()))
        return words[size_t(p.role)];
    return natural;
}

void MotifPainter::drawScene(Rng& rng)
{
    drawBackdrop(rng);
    for (const Placement& p : layout_.placements)
        if (p.surface != Surface::Sky && waterline(layout_, p))
            drawPlacement(p, true);
    for (const Placement& p : layout_.placements)
        if (p.surface != Surface::Sky)
            drawPlacement(p, false);
}

void MotifPainter::drawBackdrop(Rng& rng)
{
    lightSide_ = layout_.lightSide;
    switch (layout_.backdrop) {
    case Backdrop::Street: drawStreet(*this, false, rng); break;
    case Backdrop::Alley: drawStreet(*this, true, rng); break;
    case Backdrop::Underwater: drawSeaFloor(*this, rng); break;
    default: break;
    }
}

void MotifPainter::drawPlacement(const Placement& p, bool reflection)
{
    const float W = float(layout_.width), H = float(layout_.height);
    if (reflection) {
        const float line = *waterline(layout_, p);
        const float end = layout_.water == Water::Lake ? layout_.waterBottom : std::min(H, layout_.shoreline);
        cairo_save(cr_);
        cairo_rectangle(cr_, 0, line, W, std::max(0.0f, end - line));
        cairo_clip(cr_);
        cairo_push_group(cr_);
        cairo_translate(cr_, 0, 2 * line);
        cairo_scale(cr_, 1, -1);
    }
    Rng rng(p.seed);
    if (p.motif == Motif::Flowers) {
        drawFlowers(*this, p, W, rng);
    } else {
        const int n = p.count;
        const float spacing = p.height * aspectOf(p.motif) * (p.surface == Surface::Air ? 0.9f : 0.72f);
        struct One {
            float x, base, h;
            bool flip;
        };
        std::vector<One> group;
        for (int i = 0; i < n; ++i) {
            float offset = (float(i) - float(n - 1) * 0.5f) * spacing * rng.range(0.85f, 1.15f);
            float h = p.height * (n == 1 || i == n / 2 ? 1.0f : rng.range(0.72f, 0.95f));
            float base = p.base;
            switch (p.surface) {
            case Surface::Air: base += p.height * rng.range(-0.9f, 0.9f) * (n > 1 ? 1.0f : 0.0f); break;
            case Surface::Underwater: base += p.height * rng.range(-1.4f, 1.4f) * (n > 1 ? 1.0f : 0.0f); break;
            case Surface::Water: base += n > 1 ? p.height * rng.range(-0.1f, 0.25f) : 0.0f; break;
            default: base += n > 1 ? p.height * rng.range(-0.04f, 0.1f) : 0.0f; break;
            }
            bool flip = p.facingLeft != (n > 1 && rng.uniform() < 0.25f);
            group.push_back({p.x + offset, base, h, flip});
        }
        // Nearer (lower) ones last.
        std::stable_sort(group.begin(), group.end(), [](const One& a, const One& b) { return a.base < b.base; });
        for (const One& o : group) {
            Rng one(rng.next());
            drawOne(p, o.x, o.base, o.h, o.flip, one);
        }
    }
    if (reflection) {
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, 0.38);
        cairo_restore(cr_);
    }
}

void MotifPainter::drawOne(const Placement& p, float x, float base, float height, bool flip, Rng& rng)
{
    cairo_save(cr_);
    cairo_translate(cr_, x, base);
    cairo_scale(cr_, flip ? -height : height, height);
    lightSide_ = layout_.lightSide * (flip ? -1.0f : 1.0f);
    switch (p.motif) {
    case Motif::Lighthouse: drawLighthouse(*this, p, rng); break;
    case Motif::Tower: drawTower(*this, p, rng); break;
    case Motif::Castle: drawCastle(*this, p, rng); break;
    case Motif::Temple: drawTemple(*this, p, rng); break;
    case Motif::House: drawHouse(*this, p, rng); break;
    case Motif::Barn: drawBarn(*this, p, rng); break;
    case Motif::Bridge: drawBridge(*this, p, rng); break;
    case Motif::Boat: drawBoat(*this, p, rng); break;
    case Motif::Ship: drawShip(*this, p, rng); break;
    case Motif::Island: drawIsland(*this, p, rng); break;
    case Motif::Waterfall: drawWaterfall(*this, p, rng); break;
    case Motif::Portal: drawPortal(*this, p, rng); break;
    case Motif::Tree: drawTree(*this, p, rng); break;
    case Motif::Pine: drawPine(*this, p, rng); break;
    case Motif::Palm: drawPalm(*this, p, rng); break;
    case Motif::Cat: drawCat(*this, p, rng); break;
    case Motif::Dog: drawDog(*this, p, rng); break;
    case Motif::Bird: drawBird(*this, p, rng); break;
    case Motif::Fish: drawFish(*this, p, rng); break;
    case Motif::Dragon: drawDragon(*this, p, rng); break;
    case Motif::Robot: drawRobot(*this, p, rng); break;
    default: break;
    }
    cairo_restore(cr_);
}

void MotifPainter::compositeOnto(Canvas& canvas) const
{
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    constexpr float k = float(kToneMax) / 255.0f;
    for (int y = 0; y < canvas.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint16_t* out = canvas.at(0, y);
        for (int x = 0; x < canvas.width; ++x) {
            const uint32_t px = row[x];
            const uint32_t a = px >> 24;
            if (a == 0)
                continue;
            const float keep = float(255 - a) / 255.0f;
            const float premul[3] = {float((px >> 16) & 255) * k, float((px >> 8) & 255) * k, float(px & 255) * k};
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = uint16_t(std::min(float(kToneMax), float(out[x * 3 + c]) * keep + premul[c] + 0.5f));
        }
    }
}

} // namespace qm::server::painter
