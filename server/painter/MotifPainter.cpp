/*
 * Draws the layout's non-sky subjects and the street, alley or sea-floor backdrops with cairo onto
 * a transparent ARGB32 layer, then blends that layer over the 16-bit canvas. The layer's memory is
 * a per-thread buffer that the constructor resizes and clears, so only one painter may live on a
 * thread at a time. drawScene must run before compositeOnto: it draws the backdrop, then
 * reflections, then each placement in layout order. Each subject is drawn in a unit frame that is
 * moved, scaled and possibly mirrored, and lightSide_ follows that mirroring.
 */
#include "server/painter/MotifPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm::server::painter {
namespace {

// Clamps every channel and the alpha to [0, 1] before handing them to cairo.
void setColour(cairo_t* cr, Vec3 c, float alpha)
{
    cairo_set_source_rgba(cr, clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(alpha));
}

// Where a reflection of this placement would meet the water, if it stands in any.
std::optional<float> waterline(const SceneLayout& L, const Placement& p)
{
    // Rivers and dry scenes give no reflections.
    if (L.water == Water::None || L.water == Water::River)
        return std::nullopt;
    // Floating things reflect from their own base line.
    if (p.surface == Surface::Water)
        return p.base;
    // Ground subjects standing on the horizon, or up to 1.5 px below it, reflect from the horizon;
    // subjects that ride something get none here.
    if (p.surface == Surface::Ground && p.base <= L.horizon + 1.5f && !p.rides)
        return L.horizon;
    return std::nullopt;
}

// The layer's pixels live in a buffer kept per thread, cleared for each picture.
std::vector<unsigned char>& layerStore()
{
    // Reused from picture to picture on one thread to avoid a new allocation each time.
    thread_local std::vector<unsigned char> store;
    return store;
}

} // namespace

// Detail grows with steps: 50 steps give 1 + 2 = 3, 200 steps give 11, clamped to 8, and zero or
// negative steps give 1.
MotifPainter::MotifPainter(const SceneLayout& layout, const Atmosphere& atmosphere, int steps)
    : layout_(layout), atmo_(atmosphere), detail_(std::clamp(1 + steps / 20, 1, 8))
{
    std::vector<unsigned char>& store = layerStore();
    // At least 1×1, so cairo gets a valid surface even for an empty layout.
    const int w = std::max(1, layout.width), h = std::max(1, layout.height);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    // Zero bytes are fully transparent pixels, so each picture starts from a clear layer.
    store.assign(size_t(stride) * size_t(h), 0);
    // The surface borrows the store's memory; the store must not be reassigned while this painter
    // lives.
    surface_ = cairo_image_surface_create_for_data(store.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
    cr_ = cairo_create(surface_);
}

// Street, alley and sea-floor backdrops always need the layer; otherwise it takes one placement
// that is not in the sky, so an open scene holding only planets returns false.
bool MotifPainter::hasWork(const SceneLayout& layout)
{
    if (layout.backdrop == Backdrop::Street || layout.backdrop == Backdrop::Alley || layout.backdrop == Backdrop::Underwater)
        return true;
    return std::any_of(layout.placements.begin(), layout.placements.end(),
                       [](const Placement& p) { return p.surface != Surface::Sky; });
}

MotifPainter::~MotifPainter()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    // Large layers give their memory back by swapping with an empty vector; smaller ones stay
    // allocated for the next picture.
    if (size_t(layout_.width) * size_t(layout_.height) > kKeptWorkingPixels)
        std::vector<unsigned char>().swap(layerStore());
}

// Shades the path with a horizontal gradient in the current frame. With lightSide_ at 1, x0 gets
// the shaded colour and x1 the lit one, with their average at the midpoint. In a mirrored frame
// with the scene lit from the right, lightSide_ is −1 and x1 maps to the picture's left, so the
// shade still lands on the left.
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

// With dayAlpha 0.25, glow is 0.25 when windowGlow is 0 and reaches 1 when windowGlow is 1, moving
// from a dim shaded tone toward the full colour.
void MotifPainter::fillGlow(Vec3 colour, float dayAlpha)
{
    float glow = dayAlpha + (1.0f - dayAlpha) * atmo_.windowGlow;
    Vec3 day = atmo_.shaded(colour * 0.6f);
    setColour(cr_, mix(day, colour, glow), 1.0f);
    cairo_fill(cr_);
}

void MotifPainter::halo(float x, float y, float radius, Vec3 colour, float alpha)
{
    // Nearly invisible or zero-size halos are skipped.
    if (alpha <= 0.01f || radius <= 0)
        return;
    cairo_pattern_t* pat = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(pat, 0, colour.r, colour.g, colour.b, clamp01(alpha));
    // Alpha falls to 35% at a third of the radius, then to nothing at the edge.
    cairo_pattern_add_color_stop_rgba(pat, 0.35, colour.r, colour.g, colour.b, clamp01(alpha * 0.35f));
    cairo_pattern_add_color_stop_rgba(pat, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr_, pat);
    cairo_arc(cr_, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr_);
    cairo_pattern_destroy(pat);
}

// Role 0 takes the first colour word, role 1 the second, and so on; roles at or beyond the word
// count keep the natural colour.
Vec3 MotifPainter::colourFor(const Placement& p, Vec3 natural) const
{
    const auto& words = atmo_.colourWords;
    if (p.role < int(words.size()))
        return words[size_t(p.role)];
    return natural;
}

// The order matters: backdrop, then reflections, then subjects, so subjects cover their own
// reflections. Sky placements are left to the sky pass.
void MotifPainter::drawScene(Rng& rng)
{
    drawBackdrop(rng);
    drawReflections();
    for (const Placement& p : layout_.placements)
        if (p.surface != Surface::Sky)
            drawPlacement(p);
}

void MotifPainter::drawReflections()
{
    // All reflections go into one group, as small as the water they fall on, laid over
    // the water at once.
    const float W = float(layout_.width), H = float(layout_.height);
    // A lake's reflections stop at waterBottom; sea reflections stop at the shoreline, kept within
    // the picture.
    const float end = layout_.water == Water::Lake ? layout_.waterBottom : std::min(H, layout_.shoreline);
    // The bounds start inverted, so the first reflecting placement sets them; with none, the check
    // below returns early.
    float x0 = W, x1 = 0, y0 = H, y1 = 0;
    for (const Placement& p : layout_.placements) {
        auto line = p.surface == Surface::Sky ? std::nullopt : waterline(layout_, p);
        if (!line)
            continue;
        // Half-width estimate: height 100, aspect 0.5 and count 1 give 50 × 1.15 × 0.6 + 2 = 36.5
        // px.
        const float half = p.height * aspectOf(p.motif) * (0.6f + 0.55f * float(p.count)) * 0.6f + 2;
        x0 = std::min(x0, p.x - half);
        x1 = std::max(x1, p.x + half);
        y0 = std::min(y0, *line);
        // A reflection reaches 1.3 heights plus 2 px below its waterline, but never past the
        // water's end.
        y1 = std::max(y1, std::min(end, *line + p.height * 1.3f + 2));
    }
    x0 = std::max(0.0f, x0);
    x1 = std::min(W, x1);
    if (x1 <= x0 || y1 <= y0)
        return;
    cairo_save(cr_);
    // Clipping to the combined box keeps the pushed group as small as the water that is actually
    // reflected.
    cairo_rectangle(cr_, std::floor(x0), std::floor(y0), std::ceil(x1 - x0) + 1, std::ceil(y1 - y0) + 1);
    cairo_clip(cr_);
    cairo_push_group(cr_);
    for (const Placement& p : layout_.placements) {
        auto line = p.surface == Surface::Sky ? std::nullopt : waterline(layout_, p);
        if (!line)
            continue;
        cairo_save(cr_);
        // Each reflection shows only from its own waterline down; max(0) stops a negative height
        // when the line lies below the end.
        cairo_rectangle(cr_, 0, *line, W, std::max(0.0f, end - *line));
        cairo_clip(cr_);
        // Mirrors about the waterline, y′ = 2·line − y: with the line at 300, a point at 250 lands
        // at 350.
        cairo_translate(cr_, 0, 2 * *line);
        cairo_scale(cr_, 1, -1);
        drawPlacement(p);
        cairo_restore(cr_);
    }
    cairo_pop_group_to_source(cr_);
    // The reflections are laid over the water at 38% opacity, all at once.
    cairo_paint_with_alpha(cr_, 0.38);
    cairo_restore(cr_);
}

void MotifPainter::drawBackdrop(Rng& rng)
{
    // Reset here because drawOne leaves lightSide_ at the value for whichever subject it drew
    // last.
    lightSide_ = layout_.lightSide;
    switch (layout_.backdrop) {
    case Backdrop::Street: drawStreet(*this, false, rng); break;
    case Backdrop::Alley: drawStreet(*this, true, rng); break;
    case Backdrop::Underwater: drawSeaFloor(*this, rng); break;
    default: break;
    }
}

void MotifPainter::drawPlacement(const Placement& p)
{
    const float W = float(layout_.width);
    // Seeding from the placement alone makes the reflection and the subject itself draw the same
    // shapes.
    Rng rng(p.seed);
    // Flowers get the picture width and spread themselves, so they skip the grouping below.
    if (p.motif == Motif::Flowers) {
        drawFlowers(*this, p, W, rng);
    } else {
        const int n = p.count;
        // Copies stand 0.9 widths apart in the air and 0.72 widths apart elsewhere.
        const float spacing = p.height * aspectOf(p.motif) * (p.surface == Surface::Air ? 0.9f : 0.72f);
        struct One {
            float x, base, h;
            bool flip;
        };
        std::vector<One> group;
        for (int i = 0; i < n; ++i) {
            // The copies centre on p.x: for three copies the offsets are −1, 0 and +1 spacing,
            // each jittered by up to ±15%.
            float offset = (float(i) - float(n - 1) * 0.5f) * spacing * rng.range(0.85f, 1.15f);
            // A single copy, or the one at index n/2, keeps full height; the rest get 72–95%. With
            // n = 4, index 2 stays full.
            float h = p.height * (n == 1 || i == n / 2 ? 1.0f : rng.range(0.72f, 0.95f));
            float base = p.base;
            switch (p.surface) {
            // The air and underwater cases draw a random number even for one copy (multiplied by
            // zero), while the water and ground cases draw none.
            case Surface::Air: base += p.height * rng.range(-0.9f, 0.9f) * (n > 1 ? 1.0f : 0.0f); break;
            case Surface::Underwater: base += p.height * rng.range(-1.4f, 1.4f) * (n > 1 ? 1.0f : 0.0f); break;
            case Surface::Water: base += n > 1 ? p.height * rng.range(-0.1f, 0.25f) : 0.0f; break;
            default: base += n > 1 ? p.height * rng.range(-0.04f, 0.1f) : 0.0f; break;
            }
            // In groups, about a quarter of the copies face the other way from facingLeft.
            bool flip = p.facingLeft != (n > 1 && rng.uniform() < 0.25f);
            group.push_back({p.x + offset, base, h, flip});
        }
        // Nearer (lower) ones last.
        std::stable_sort(group.begin(), group.end(), [](const One& a, const One& b) { return a.base < b.base; });
        // After the stable sort by base, higher copies are drawn first and lower, nearer ones on
        // top; equal bases keep their creation order.
        for (const One& o : group) {
            // Each copy gets its own stream, seeded from the group's stream in order.
            Rng one(rng.next());
            drawOne(p, o.x, o.base, o.h, o.flip, one);
        }
    }
}

void MotifPainter::drawOne(const Placement& p, float x, float base, float height, bool flip, Rng& rng)
{
    cairo_save(cr_);
    cairo_translate(cr_, x, base);
    // The frame's origin is the standing point and one unit is the copy's height; a negative x
    // scale mirrors it.
    cairo_scale(cr_, flip ? -height : height, height);
    // Flipped with the frame, so fillLit keeps the lit side on the scene's light side.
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
    // Motifs with no drawing here, such as terrain, sky features and planets, leave the layer
    // untouched.
    default: break;
    }
    cairo_restore(cr_);
}

// Blends with cairo's premultiplied ARGB32 words, alpha in the top byte: out = out × (255 − a)/255
// + colour × kToneMax/255. With a = 255 the canvas pixel is replaced. The canvas must be no larger
// than the layer, since rows are read by the canvas's size.
void MotifPainter::compositeOnto(Canvas& canvas) const
{
    // Flushing puts cairo's pending drawing into the buffer before it is read.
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
            // Fully transparent pixels leave the canvas as it was.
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
