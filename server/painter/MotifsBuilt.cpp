// Buildings, vessels and other made or rocky things, each in its unit frame.
#include "server/painter/MotifPainter.h"
#include "server/painter/MotifShapes.h"

#include <algorithm>
#include <cmath>

namespace qm::server::painter {

using namespace shapes;

namespace {

// Warm window colour. Every fillGlow of a lit window or slit in the building and vessel drawings
// uses it.
const Vec3 kWarmLight{1.0f, 0.84f, 0.52f};
// Base stone colour. The tower and castle scale it by a random factor and the bridge by 0.9 before
// it goes through colourFor.
const Vec3 kStone{0.64f, 0.6f, 0.54f};

// A row of battlements along the top of a wall from x0 to x1.
void merlons(cairo_t* cr, double x0, double x1, double top, double size)
{
    // The merlon count is at least 2. For example, with x0 = -0.62, x1 = 0.62 and size 0.045,
    // (1.24)/(0.09) = 13.8, which truncates to 13.
    int n = std::max(2, int((x1 - x0) / (size * 2)));
    // With n merlons and n-1 gaps of equal width, the first merlon starts at x0 and the last ends
    // at x1. For 13 merlons over 1.24, w = 1.24/25 = 0.0496.
    double w = (x1 - x0) / (2 * n - 1);
    // Each merlon extends 0.002 below top so it overlaps the wall edge. The rectangles are only
    // added to the current path, and the caller fills them, together with whatever else is on the
    // path.
    for (int i = 0; i < n; ++i)
        cairo_rectangle(cr, x0 + 2 * i * w, top - size, w, size + 0.002);
}

// Splits the box x0..x1, y0..y1 into cols×rows cells and puts an arched window in each cell. y0 is
// the upper edge and y1 the lower. Each window is filled on its own, so each draws one rng value.
void windowsGrid(MotifPainter& m, double x0, double x1, double y0, double y1, int cols, int rows, Rng& rng)
{
    cairo_t* cr = m.cr();
    // Cell size. For example, the castle keep's 0.28 width over 3 columns gives cw ≈ 0.093.
    double cw = (x1 - x0) / cols, rh = (y1 - y0) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // The window is 40% of the cell width, starting 30% in, so it is centred. Its foot
            // sits 20% of the cell height above the cell bottom, and it is 55% of the cell high.
            archway(cr, x0 + c * cw + cw * 0.3, y0 + (r + 1) * rh - rh * 0.2, cw * 0.4, rh * 0.55);
            // The chance of a glowing window is 0.35 + 0.6·windowGlow, so a windowGlow of 0.5
            // gives 0.65. Otherwise the window is a flat dark pane.
            if (rng.uniform() < 0.35f + 0.6f * m.atmosphere().windowGlow)
                m.fillGlow(kWarmLight);
            else
                m.fillFlat(Vec3{0.1f, 0.1f, 0.12f});
        }
}

// Triangle with its base on y = base from cx-halfWidth to cx+halfWidth and its apex height above
// the base. Up is negative y.
void conicalRoof(MotifPainter& m, double cx, double base, double halfWidth, double height, Vec3 colour)
{
    poly(m.cr(), {cx - halfWidth, base, cx, base - height, cx + halfWidth, base});
    // The last two arguments are the shape's left and right edges, as in every fillLit call here.
    m.fillLit(colour, float(cx - halfWidth), float(cx + halfWidth));
}

} // namespace

// Unit frame with the ground at y = 0 and up as negative y. The tower, lamp and cap reach y =
// -1.0, and the beams extend sideways to x = ±1.6.
void drawLighthouse(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    const Atmosphere& a = m.atmosphere();
    // The rock it stands on.
    cairo_move_to(cr, -0.3, 0.03);
    // Rock outline: it rises to y ≈ -0.1 and its ends dip 0.03 below the baseline.
    cairo_curve_to(cr, -0.26, -0.05, -0.16, -0.1, -0.04, -0.1);
    cairo_curve_to(cr, 0.08, -0.11, 0.2, -0.07, 0.3, 0.03);
    cairo_close_path(cr);
    m.fillLit(Vec3{0.34f, 0.31f, 0.29f}, -0.3f, 0.3f);
    // The tower and its bands.
    Vec3 body = m.colourFor(p, Vec3{0.95f, 0.93f, 0.89f});
    // When p.role indexes a colour word, the bands are the body darkened 45% towards near-black.
    // Otherwise they are a fixed red.
    Vec3 band = p.role < int(a.colourWords.size()) ? mix(body, Vec3{0.1f, 0.1f, 0.12f}, 0.45f) : Vec3{0.8f, 0.14f, 0.12f};
    // Tower trapezoid, 0.17 wide at y = -0.08 and narrowing to 0.11 at y = -0.77.
    poly(cr, {-0.085, -0.08, -0.055, -0.77, 0.055, -0.77, 0.085, -0.08});
    cairo_save(cr);
    // clip_preserve keeps the tower path so fillLit can still fill it, and it also clips the
    // 0.2-wide band rectangles to the tapering outline. The restore at the end of the block
    // removes the clip again.
    cairo_clip_preserve(cr);
    m.fillLit(body, -0.09f, 0.09f);
    // Each band is 0.08 tall and sits just above y = -0.28 or -0.52.
    for (double y : {-0.28, -0.52}) {
        cairo_rectangle(cr, -0.1, y - 0.08, 0.2, 0.08);
        m.fillLit(band, -0.09f, 0.09f);
    }
    cairo_restore(cr);
    // Door: 0.044 wide and 0.08 high, standing on the tower's base line.
    archway(cr, -0.022, -0.08, 0.044, 0.08);
    m.fillFlat(Vec3{0.12f, 0.1f, 0.1f});
    // Gallery, lamp room and cap.
    cairo_rectangle(cr, -0.085, -0.8, 0.17, 0.032);
    m.fillLit(Vec3{0.16f, 0.16f, 0.18f}, -0.09f, 0.09f);
    cairo_rectangle(cr, -0.045, -0.895, 0.09, 0.1);
    // Lamp room, filled as a glow between the gallery and the cap.
    m.fillGlow(Vec3{1.0f, 0.95f, 0.7f}, 0.8f);
    poly(cr, {-0.062, -0.89, 0.0, -0.975, 0.062, -0.89});
    m.fillLit(Vec3{0.45f, 0.1f, 0.08f}, -0.06f, 0.06f);
    cairo_rectangle(cr, -0.006, -1.0, 0.012, 0.03);
    m.fillFlat(Vec3{0.15f, 0.12f, 0.1f});
    // The beams reach out as the light fails.
    float glow = a.windowGlow;
    // Halo radius and strength grow with windowGlow. A glow of 1 gives radius 0.26 and strength
    // 0.85; a glow of 0 gives 0.16 and 0.35.
    m.halo(0, -0.845f, 0.16f + 0.1f * glow, Vec3{1.0f, 0.92f, 0.65f}, 0.35f + 0.5f * glow);
    // Beams are drawn only above 0.3 glow. rng.range is consumed only in that case, so the rng
    // values that later calls see depend on the glow.
    if (glow > 0.3f) {
        float spread = rng.range(0.05f, 0.09f);
        for (double dir : {-1.0, 1.0}) {
            // Horizontal gradient from the lamp at x = 0 out to x = dir·1.6. Its alpha fades from
            // 0.32·glow to zero.
            cairo_pattern_t* pat = cairo_pattern_create_linear(0, -0.845, dir * 1.6, -0.845);
            cairo_pattern_add_color_stop_rgba(pat, 0, 1.0, 0.93, 0.7, 0.32 * glow);
            cairo_pattern_add_color_stop_rgba(pat, 1, 1.0, 0.93, 0.7, 0.0);
            // Beam quad: 0.03 tall at the lamp and widening to ±2.5·spread at the far end. For
            // example, a spread of 0.07 gives a half-height of 0.175.
            poly(cr, {0.0, -0.86, dir * 1.6, -0.845 - spread * 2.5, dir * 1.6, -0.845 + spread * 2.5, 0.0, -0.83});
            cairo_set_source(cr, pat);
            cairo_fill(cr);
            // Destroying the pattern after the fill only drops this function's reference to it.
            cairo_pattern_destroy(pat);
        }
    }
}

void drawTower(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 stone = m.colourFor(p, kStone * rng.range(0.85f, 1.1f));
    // 60% of towers get a conical roof. A roofed tower's wall stops lower (-0.78) so that the
    // 0.24-high roof ends near -1.03. A battlemented wall goes to -0.92, with merlons up to about
    // -0.99.
    const bool roofed = rng.uniform() < 0.6f;
    const double top = roofed ? -0.78 : -0.92;
    poly(cr, {-0.13, 0.0, -0.11, top, 0.11, top, 0.13, 0.0});
    m.fillLit(stone, -0.13f, 0.13f);
    // Cornice, 0.28 wide, overhangs the 0.22-wide wall top by 0.03 on each side.
    cairo_rectangle(cr, -0.14, top - 0.02, 0.28, 0.03);
    m.fillLit(stone * 0.85f, -0.14f, 0.14f);
    if (roofed) {
        conicalRoof(m, 0, top - 0.01, 0.16, 0.24, Vec3{0.38f, 0.2f, 0.22f});
    } else {
        merlons(cr, -0.14, 0.14, top - 0.02, 0.05);
        m.fillLit(stone * 0.9f, -0.14f, 0.14f);
    }
    // One column of windows from 0.1 below the top down to -0.12. The row count is 3 + detail/3 in
    // integer division, so detail 0–2 gives 3 rows and detail 3 gives 4.
    windowsGrid(m, -0.06, 0.06, top + 0.1, -0.12, 1, 3 + m.detail() / 3, rng);
    archway(cr, -0.04, 0.0, 0.08, 0.12);
    m.fillFlat(Vec3{0.1f, 0.08f, 0.08f});
}

void drawCastle(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 stone = m.colourFor(p, kStone * rng.range(0.85f, 1.05f));
    // The roof uses the colour word after the placement's role (index role+1) when it exists, and
    // a fixed colour otherwise.
    Vec3 roof = p.role + 1 < int(m.atmosphere().colourWords.size()) ? m.atmosphere().colourWords[size_t(p.role + 1)]
                                                                   : Vec3{0.28f, 0.26f, 0.46f};
    // Curtain wall.
    cairo_rectangle(cr, -0.62, -0.36, 1.24, 0.36);
    // The merlons join the curtain-wall rectangle on the path, and both are filled by the next
    // call.
    merlons(cr, -0.62, 0.62, -0.36, 0.045);
    m.fillLit(stone * 0.92f, -0.62f, 0.62f);
    // Keep and towers.
    cairo_rectangle(cr, -0.2, -0.72, 0.4, 0.72);
    m.fillLit(stone, -0.2f, 0.2f);
    conicalRoof(m, 0, -0.715, 0.24, 0.28, roof);
    // Four towers. The pair at ±0.62 stands on the wall's ends and is picked as outer by |x| >
    // 0.5. Outer towers are 0.6 high and 0.24 wide; the inner pair at ±0.36 is 0.5 high and 0.18
    // wide.
    for (double x : {-0.62, 0.62, -0.36, 0.36}) {
        bool outer = std::fabs(x) > 0.5;
        double h = outer ? 0.6 : 0.5, w = outer ? 0.12 : 0.09;
        cairo_rectangle(cr, x - w, -h, 2 * w, h);
        m.fillLit(stone, float(x - w), float(x + w));
        // The roof's half-width is 1.3·w, so it overhangs the tower.
        conicalRoof(m, x, -h + 0.005, w * 1.3, outer ? 0.22 : 0.17, roof);
        // One window slit per tower. It is filled as a glow whatever windowGlow is.
        cairo_rectangle(cr, x - 0.012, -h + 0.08, 0.024, 0.06);
        m.fillGlow(kWarmLight);
    }
    // Pennants on the keep.
    cairo_rectangle(cr, -0.004, -1.06, 0.008, 0.08);
    m.fillFlat(Vec3{0.2f, 0.18f, 0.18f});
    poly(cr, {0.004, -1.06, 0.1, -1.04, 0.004, -1.02});
    m.fillFlat(Vec3{0.85f, 0.2f, 0.18f});
    // 3×2 windows across the keep face between y = -0.62 and -0.3.
    windowsGrid(m, -0.14, 0.14, -0.62, -0.3, 3, 2, rng);
    archway(cr, -0.07, 0.0, 0.14, 0.2);
    m.fillFlat(Vec3{0.08f, 0.07f, 0.07f});
}

void drawTemple(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 body = m.colourFor(p, Vec3{0.72f, 0.2f, 0.14f});
    Vec3 roof = Vec3{0.16f, 0.15f, 0.17f};
    cairo_rectangle(cr, -0.46, -0.06, 0.92, 0.06);
    m.fillLit(Vec3{0.6f, 0.58f, 0.54f}, -0.46f, 0.46f);
    // 3 tiers, or 4 with a 40% chance.
    const int tiers = 3 + (rng.uniform() < 0.4f ? 1 : 0);
    double y = -0.06, w = 0.32;
    // Each tier rises bodyH + 0.8·eh = 0.55·tierH + 0.36·tierH = 0.91·tierH. The tiers therefore
    // climb 0.91·0.8 = 0.728 in total above y = -0.06 whatever the tier count, and the finial ends
    // near -0.93.
    const double tierH = 0.8 / tiers;
    for (int i = 0; i < tiers; ++i) {
        double bodyH = tierH * 0.55;
        cairo_rectangle(cr, -w, y - bodyH, 2 * w, bodyH);
        m.fillLit(body, float(-w), float(w));
        // Three windows per tier, each 0.3w wide and spaced 0.55w apart from -0.7w. The last one
        // ends at +0.7w, so the row is centred.
        for (int c = 0; c < 3; ++c) {
            cairo_rectangle(cr, -w * 0.7 + c * w * 0.55, y - bodyH * 0.8, w * 0.3, bodyH * 0.6);
            m.fillGlow(kWarmLight, 0.15f);
        }
        y -= bodyH;
        // Eaves that sweep up at their tips.
        double ew = w + 0.16, eh = tierH * 0.45;
        // The tips sit 0.02 below the tier top. The upper curves meet at the apex above the
        // centre, and the lower curves return along a flat underside at y+0.01, which makes the
        // tips look swept up.
        cairo_move_to(cr, -ew, y + 0.02);
        cairo_curve_to(cr, -ew * 0.8, y - 0.005, -w * 0.7, y - eh * 0.6, 0, y - eh);
        cairo_curve_to(cr, w * 0.7, y - eh * 0.6, ew * 0.8, y - 0.005, ew, y + 0.02);
        cairo_curve_to(cr, ew * 0.7, y + 0.005, w, y + 0.01, 0, y + 0.01);
        cairo_curve_to(cr, -w, y + 0.01, -ew * 0.7, y + 0.005, -ew, y + 0.02);
        cairo_close_path(cr);
        m.fillLit(roof, float(-ew), float(ew));
        // The next tier starts 80% of the way up this eave, so the eave covers the foot of the
        // next body.
        y -= eh * 0.8;
        // Each tier is 78% the width of the one below, for example 0.32, 0.25, 0.195.
        w *= 0.78;
    }
    cairo_rectangle(cr, -0.012, y - 0.14, 0.024, 0.14);
    m.fillLit(Vec3{0.7f, 0.55f, 0.25f}, -0.012f, 0.012f);
}

void drawHouse(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    // Wall colour from a random hue with saturation 0.15–0.4 and value 0.78–0.95, passed through
    // colourFor.
    Vec3 walls = m.colourFor(p, hsv(rng.uniform(), rng.range(0.15f, 0.4f), rng.range(0.78f, 0.95f)));
    Vec3 roof = rng.uniform() < 0.6f ? Vec3{0.6f, 0.26f, 0.18f} : Vec3{0.3f, 0.32f, 0.38f};
    const double wallH = rng.range(0.5f, 0.6f), half = 0.45;
    // The chimney is drawn first, so the wall and roof painted afterwards cover its lower part. It
    // spans y = -0.96 to -0.66.
    cairo_rectangle(cr, 0.2, -0.96, 0.09, 0.3);
    m.fillLit(Vec3{0.45f, 0.3f, 0.25f}, 0.2f, 0.29f);
    cairo_rectangle(cr, -half, -wallH, 2 * half, wallH);
    m.fillLit(walls, float(-half), float(half));
    // The roof overhangs the walls by 0.1 on each side, with its base 0.02 below the wall top. The
    // apex is fixed at -0.98, so a lower wall gives a steeper roof.
    poly(cr, {-half - 0.1, -wallH + 0.02, 0.0, -0.98, half + 0.1, -wallH + 0.02});
    m.fillLit(roof, float(-half - 0.1), float(half + 0.1));
    cairo_rectangle(cr, -0.07, -0.3, 0.14, 0.3);
    m.fillLit(Vec3{0.32f, 0.2f, 0.14f}, -0.07f, 0.07f);
    // Windows at -0.33..-0.17 and 0.17..0.33, symmetric about the door. They glow with a chance of
    // 0.3 + 0.7·windowGlow.
    for (double x : {-0.33, 0.17}) {
        cairo_rectangle(cr, x, -wallH + 0.12, 0.16, 0.15);
        if (rng.uniform() < 0.3f + 0.7f * m.atmosphere().windowGlow)
            m.fillGlow(kWarmLight);
        else
            m.fillFlat(Vec3{0.2f, 0.24f, 0.3f});
    }
}

// Takes no rng values. The barn depends only on the placement and the atmosphere.
void drawBarn(MotifPainter& m, const Placement& p, Rng&)
{
    cairo_t* cr = m.cr();
    Vec3 red = m.colourFor(p, Vec3{0.66f, 0.15f, 0.12f});
    cairo_rectangle(cr, -0.5, -0.5, 1.0, 0.5);
    m.fillLit(red, -0.5f, 0.5f);
    // Gambrel roof: five points with a break in slope at ±0.44.
    poly(cr, {-0.56, -0.47, -0.44, -0.8, 0.0, -1.0, 0.44, -0.8, 0.56, -0.47});
    m.fillLit(Vec3{0.3f, 0.28f, 0.28f}, -0.56f, 0.56f);
    cairo_rectangle(cr, -0.18, -0.36, 0.36, 0.36);
    m.fillLit(red * 0.8f, -0.18f, 0.18f);
    // The door outline and its X brace form one path, stroked once with the lit trim colour. The
    // width set here stays on the context.
    cairo_set_line_width(cr, 0.03);
    cairo_rectangle(cr, -0.18, -0.36, 0.36, 0.36);
    cairo_move_to(cr, -0.18, -0.36);
    cairo_line_to(cr, 0.18, 0.0);
    cairo_move_to(cr, 0.18, -0.36);
    cairo_line_to(cr, -0.18, 0.0);
    // Strokes take no fillLit, so the atmosphere's lit() is applied to the trim colour here
    // directly.
    Vec3 trim = m.atmosphere().lit(Vec3{0.95f, 0.93f, 0.9f});
    cairo_set_source_rgb(cr, trim.r, trim.g, trim.b);
    cairo_stroke(cr);
    // Hayloft window with a faint glow.
    cairo_rectangle(cr, -0.09, -0.74, 0.18, 0.13);
    m.fillGlow(kWarmLight, 0.1f);
}

void drawBridge(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 stone = m.colourFor(p, kStone * 0.9f);
    // Arch count is 3 + rng.below(2).
    const int arches = 3 + rng.below(2);
    // half = 2.25 makes the bridge span 4.5 units. r is 82% of each arch slot's half-width. For
    // example, with 3 arches each slot is 1.5 wide, r = 0.615, and the openings are 1.23 wide with
    // 0.27-wide piers between them.
    const double half = 2.25, r = half / arches * 0.82;
    // Even-odd filling makes the arch subpaths inside the deck rectangle cut holes in it. The rule
    // is put back to winding right after the fill so that later fills on the same context fill
    // normally.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // The deck reaches 0.3·r below the baseline, so the arch holes also open at the bottom.
    cairo_rectangle(cr, -half, -1.0, 2 * half, 1.0 + r * 0.3);
    for (int i = 0; i < arches; ++i) {
        // Arch centres sit in the middle of equal slots, for example -1.5, 0 and 1.5 for 3 arches.
        double cx = -half + (2 * i + 1) * half / arches;
        cairo_new_sub_path(cr);
        // The semicircle from π to 2π goes over the top because y points down. The line back along
        // y = 0.3·r closes the hole's base.
        cairo_arc(cr, cx, r * 0.3, r, M_PI, 2 * M_PI);
        cairo_line_to(cr, cx + r, r * 0.3);
        cairo_close_path(cr);
    }
    m.fillLit(stone, float(-half), float(half));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_rectangle(cr, -half - 0.05, -1.08, 2 * half + 0.1, 0.1);
    m.fillLit(stone * 0.8f, float(-half), float(half));
    // 11 + detail balusters, counting i from 0 to 10+detail inclusive, evenly spaced end to end
    // (step 0.45 at detail 0). They stay on the path and are filled together with the top rail.
    for (int i = 0; i <= 10 + m.detail(); ++i) {
        double x = -half + 2 * half * i / (10 + m.detail());
        cairo_rectangle(cr, x - 0.015, -1.22, 0.03, 0.14);
    }
    cairo_rectangle(cr, -half, -1.24, 2 * half, 0.025);
    m.fillLit(stone * 0.7f, float(-half), float(half));
}

void drawBoat(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 hull = m.colourFor(p, rng.uniform() < 0.5f ? Vec3{0.52f, 0.32f, 0.2f} : Vec3{0.9f, 0.9f, 0.88f});
    // Sails appear with a 70% chance, and never when p.carries is set. The uniform draw is taken
    // in every case.
    const bool sails = rng.uniform() < 0.7f && !p.carries;
    if (sails) {
        cairo_rectangle(cr, -0.012, -1.0, 0.024, 0.72);
        m.fillLit(Vec3{0.3f, 0.22f, 0.16f}, -0.012f, 0.012f);
        // Sail colour is the colour word after the role (index role+1) if there is one, else
        // off-white.
        Vec3 sail = p.role + 1 < int(m.atmosphere().colourWords.size()) ? m.atmosphere().colourWords[size_t(p.role + 1)]
                                                                       : Vec3{0.96f, 0.94f, 0.88f};
        // Main sail to the right of the mast with a curved leading edge. The smaller triangle
        // after it is a second sail on the left.
        cairo_move_to(cr, 0.03, -0.97);
        cairo_curve_to(cr, 0.25, -0.7, 0.42, -0.5, 0.5, -0.33);
        cairo_line_to(cr, 0.03, -0.33);
        cairo_close_path(cr);
        m.fillLit(sail, 0.03f, 0.5f);
        poly(cr, {-0.03, -0.9, -0.03, -0.35, -0.38, -0.35});
        m.fillLit(sail * 0.92f, -0.38f, -0.03f);
    } else if (!p.carries) {
        cairo_set_line_width(cr, 0.03);
        cairo_move_to(cr, -0.55, 0.05);
        cairo_line_to(cr, 0.2, -0.45);
        Vec3 oar = m.atmosphere().lit(Vec3{0.5f, 0.35f, 0.2f});
        cairo_set_source_rgb(cr, oar.r, oar.g, oar.b);
        cairo_stroke(cr);
    }
    // Hull: the deck line runs at -0.3 and the curved keel reaches y = 0.03.
    cairo_move_to(cr, -0.62, -0.3);
    cairo_line_to(cr, 0.62, -0.3);
    cairo_curve_to(cr, 0.52, -0.06, 0.32, 0.03, 0.0, 0.03);
    cairo_curve_to(cr, -0.36, 0.03, -0.54, -0.08, -0.62, -0.3);
    cairo_close_path(cr);
    m.fillLit(hull, -0.62f, 0.62f);
    // Darker gunwale strip along the deck line.
    cairo_rectangle(cr, -0.6, -0.3, 1.2, 0.04);
    m.fillLit(hull * 0.6f, -0.6f, 0.6f);
}

void drawShip(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 hull = m.colourFor(p, Vec3{0.34f, 0.2f, 0.12f});
    Vec3 canvasC = p.role + 1 < int(m.atmosphere().colourWords.size()) ? m.atmosphere().colourWords[size_t(p.role + 1)]
                                                                      : Vec3{0.93f, 0.89f, 0.78f};
    // Three fixed masts, with the middle one tallest at height 1.0.
    const double masts[3] = {-0.28, 0.04, 0.32}, heights[3] = {0.86, 1.0, 0.8};
    for (int i = 0; i < 3; ++i) {
        // Each mast runs from its tip down to y = -0.2, inside the hull, which is drawn later and
        // covers the foot.
        cairo_rectangle(cr, masts[i] - 0.012, -heights[i], 0.024, heights[i] - 0.2);
        m.fillLit(Vec3{0.25f, 0.18f, 0.12f}, float(masts[i] - 0.012), float(masts[i] + 0.012));
        // The middle mast's sails are 15% wider.
        double w = 0.13 * (i == 1 ? 1.15 : 1.0);
        for (int s = 0; s < 2; ++s) {
            // Two sails per mast. For height 1.0 the upper sail spans -0.92..-0.65 and the lower
            // -0.595..-0.325.
            double top = -heights[i] + 0.08 + s * (heights[i] - 0.35) * 0.5, bottom = top + (heights[i] - 0.4) * 0.45;
            cairo_move_to(cr, masts[i] - w, top);
            cairo_line_to(cr, masts[i] + w, top);
            // The right edge bellies outwards, and the left edge returns curving slightly inwards.
            cairo_curve_to(cr, masts[i] + w * 1.2, (top + bottom) / 2, masts[i] + w * 1.15, bottom, masts[i] + w, bottom);
            cairo_line_to(cr, masts[i] - w, bottom);
            cairo_curve_to(cr, masts[i] - w * 0.85, bottom - 0.03, masts[i] - w * 0.85, top + 0.03, masts[i] - w, top);
            cairo_close_path(cr);
            m.fillLit(canvasC, float(masts[i] - w), float(masts[i] + w));
        }
        // Pennant flying right from each mast tip.
        poly(cr, {masts[i], -heights[i], masts[i] + 0.09, -heights[i] + 0.02, masts[i], -heights[i] + 0.04});
        m.fillFlat(Vec3{0.8f, 0.15f, 0.15f});
    }
    // Hull outline with a raised stern deck at -0.34 on the left, the main deck at -0.24 and the
    // bow point at 0.62.
    cairo_move_to(cr, -0.55, -0.34);
    cairo_line_to(cr, -0.42, -0.34);
    cairo_line_to(cr, -0.4, -0.24);
    cairo_line_to(cr, 0.5, -0.24);
    cairo_line_to(cr, 0.62, -0.3);
    cairo_curve_to(cr, 0.5, -0.04, 0.3, 0.03, 0.0, 0.03);
    cairo_curve_to(cr, -0.35, 0.03, -0.5, -0.05, -0.55, -0.34);
    cairo_close_path(cr);
    m.fillLit(hull, -0.6f, 0.6f);
    // 4 + detail/2 portholes spaced 0.13 from x = -0.35. At detail 6 that is 7 ports, the last at
    // 0.43.
    for (int i = 0; i < 4 + m.detail() / 2; ++i) {
        cairo_rectangle(cr, -0.35 + i * 0.13, -0.16, 0.04, 0.035);
        m.fillGlow(kWarmLight, 0.05f);
    }
    (void)rng;
}

void drawIsland(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    // Sand mound 3 units wide, rising to -0.32.
    cairo_move_to(cr, -1.5, 0.02);
    cairo_curve_to(cr, -1.1, -0.14, -0.6, -0.3, 0.0, -0.32);
    cairo_curve_to(cr, 0.6, -0.3, 1.1, -0.14, 1.5, 0.02);
    cairo_close_path(cr);
    m.fillLit(Vec3{0.86f, 0.78f, 0.55f}, -1.5f, 1.5f);
    // Green top, narrower and higher (to about -0.42), painted over the sand.
    cairo_move_to(cr, -1.15, -0.08);
    cairo_curve_to(cr, -0.8, -0.3, -0.4, -0.44, 0.05, -0.42);
    cairo_curve_to(cr, 0.5, -0.4, 0.95, -0.26, 1.15, -0.08);
    cairo_close_path(cr);
    m.fillLit(m.colourFor(p, Vec3{0.22f, 0.48f, 0.22f}), -1.15f, 1.15f);
    cairo_save(cr);
    // The palm stands at a random x within ±0.4, its base at -0.38 so it sits on the green hump,
    // and it is drawn at 75% scale.
    cairo_translate(cr, rng.range(-0.4f, 0.4f), -0.38);
    cairo_scale(cr, 0.75, 0.75);
    // drawPalm gets a copy of the placement with role 99, which leaves the island's own placement
    // unchanged.
    Placement palm = p;
    palm.role = 99;
    // Shares the island's rng, so the palm's draws follow the island's translation draw.
    drawPalm(m, palm, rng);
    cairo_restore(cr);
}

// Cliff outline: a jagged left edge climbing in six steps, a flat top at -1.0, then a jagged right
// edge descending.
void drawWaterfall(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    cairo_move_to(cr, -0.48, 0.0);
    double x = -0.48;
    // Each step moves 0.03 right and 0.15 up, with jitter, so the left edge's points run from y ≈
    // -0.15 to -0.9.
    for (int i = 0; i < 6; ++i) {
        x += 0.03;
        cairo_line_to(cr, x + rng.range(-0.03f, 0.03f), -0.15 - 0.15 * i - rng.range(0.0f, 0.05f));
    }
    cairo_line_to(cr, -0.2, -1.0);
    cairo_line_to(cr, 0.25, -1.0);
    x = 0.3;
    // Counting i down makes the right edge descend, keeping the outline one continuous loop. Its x
    // runs from 0.33 to 0.48.
    for (int i = 5; i >= 0; --i) {
        x += 0.03;
        cairo_line_to(cr, x + rng.range(-0.03f, 0.03f), -0.15 - 0.15 * i - rng.range(0.0f, 0.05f));
    }
    cairo_line_to(cr, 0.5, 0.0);
    cairo_close_path(cr);
    m.fillLit(Vec3{0.36f, 0.34f, 0.31f}, -0.5f, 0.5f);
    // Five bushes along the cliff top, filled together as one green mass.
    for (int i = 0; i < 5; ++i) {
        circle(cr, -0.3 + i * 0.15 + rng.range(-0.03f, 0.03f), -1.0 + rng.range(-0.02f, 0.03f), rng.range(0.07f, 0.12f));
    }
    m.fillLit(Vec3{0.2f, 0.42f, 0.2f}, -0.4f, 0.4f);
    // The fall: a pale sheet with streaks, widening as it drops.
    Vec3 water = m.colourFor(p, Vec3{0.86f, 0.93f, 0.98f});
    // Water sheet: 0.26 wide at the top and 0.4 wide at the foot.
    poly(cr, {-0.13, -0.98, 0.13, -0.98, 0.2, 0.0, -0.2, 0.0});
    m.fillLit(water, -0.2f, 0.2f, 0.92f);
    cairo_set_line_width(cr, 0.012);
    // 6 + detail streaks, each from sx at the top to 1.5·sx lower down, so they fan out with the
    // sheet. All are stroked at once.
    for (int i = 0; i < 6 + m.detail(); ++i) {
        double sx = rng.range(-0.12f, 0.12f);
        cairo_move_to(cr, sx, -0.97);
        cairo_line_to(cr, sx * 1.5, rng.range(-0.3f, 0.0f));
    }
    Vec3 streak = m.atmosphere().lit(Vec3{1, 1, 1});
    cairo_set_source_rgba(cr, streak.r, streak.g, streak.b, 0.6);
    cairo_stroke(cr);
    // Mist halo where the fall meets the ground.
    m.halo(0, 0, 0.4f, m.atmosphere().lit(Vec3{0.95f, 0.97f, 1.0f}), 0.7f);
}

void drawPortal(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    const Atmosphere& a = m.atmosphere();
    // Glow colour is the role's own colour word if there is one, else a blue mixed 35% towards the
    // palette accent.
    Vec3 glow = p.role < int(a.colourWords.size()) ? a.colourWords[size_t(p.role)] : mix(Vec3{0.35f, 0.75f, 1.0f}, a.palette.accent, 0.35f);
    // The halo gets stronger as darkness rises.
    m.halo(0, -0.5f, 0.75f, glow, 0.45f + 0.3f * a.darkness());
    ellipse(cr, 0, -0.5, 0.27, 0.41);
    // The radial gradient's outer radius of 0.42 roughly matches the opening's 0.41 vertical
    // radius. It runs white at the centre, through the glow colour, to a dimmed rim.
    cairo_pattern_t* pat = cairo_pattern_create_radial(0, -0.5, 0.02, 0, -0.5, 0.42);
    cairo_pattern_add_color_stop_rgba(pat, 0, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(pat, 0.45, glow.r, glow.g, glow.b, 0.9);
    cairo_pattern_add_color_stop_rgba(pat, 1, glow.r * 0.4, glow.g * 0.4, glow.b * 0.5, 0.95);
    cairo_set_source(cr, pat);
    cairo_fill(cr);
    cairo_pattern_destroy(pat);
    // A spiral drawn into the glow.
    cairo_set_line_width(cr, 0.015);
    double off = rng.range(0.0f, 6.28f);
    // 60 points with the angle advancing 9 radians in total (about 1.4 turns). The radius grows
    // linearly with t and is scaled 0.25 by 0.38, so the spiral stays inside the 0.27×0.41
    // opening.
    for (int i = 0; i < 60; ++i) {
        double t = i / 60.0, ang = off + t * 9.0;
        double x = std::cos(ang) * 0.25 * t, y = -0.5 + std::sin(ang) * 0.38 * t;
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_stroke(cr);
    // With even-odd filling, the outer and inner ellipses together leave only the ring between
    // them, the stone frame. Winding is restored afterwards.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    ellipse(cr, 0, -0.5, 0.36, 0.5);
    ellipse(cr, 0, -0.5, 0.27, 0.41);
    m.fillLit(Vec3{0.4f, 0.37f, 0.42f}, -0.36f, 0.36f);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Plinth under the frame.
    cairo_rectangle(cr, -0.42, -0.05, 0.84, 0.05);
    m.fillLit(Vec3{0.45f, 0.42f, 0.46f}, -0.42f, 0.42f);
}

} // namespace qm::server::painter
