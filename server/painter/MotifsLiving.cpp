// Plants, animals and robots, each in its unit frame (flowers in picture pixels).
#include "server/painter/MotifPainter.h"
#include "server/painter/MotifShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qm::server::painter {

using namespace shapes;

namespace {

// Base leaf colour, scaled by a random 0.85–1.15 in drawTree.
const Vec3 kLeaf{0.24f, 0.48f, 0.18f};

// Eyes that catch the light at night.
void eyes(MotifPainter& m, std::initializer_list<std::pair<double, double>> at, double r, Vec3 nightColour)
{
    // All eyes go onto one path and get one fill.
    for (auto [x, y] : at)
        ellipse(m.cr(), x, y, r, r * 0.8);
    float night = m.atmosphere().darkness();
    // The mix weight is either 0 or 1, so the colour switches at darkness 0.5 between near-black
    // and nightColour, with no blend in between.
    Vec3 c = mix(Vec3{0.05f, 0.05f, 0.05f}, nightColour, night > 0.5f ? 1.0f : 0.0f);
    cairo_set_source_rgb(m.cr(), c.r, c.g, c.b);
    cairo_fill(m.cr());
}

// Strokes and so consumes the current path with the atmosphere-lit colour and round caps. The
// width and cap it sets remain on the context afterwards.
void strokeLit(MotifPainter& m, Vec3 colour, double width)
{
    Vec3 c = m.atmosphere().lit(colour);
    cairo_set_line_width(m.cr(), width);
    cairo_set_line_cap(m.cr(), CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(m.cr(), c.r, c.g, c.b);
    cairo_stroke(m.cr());
}

Vec3 furColour(Rng& rng)
{
    static const Vec3 furs[] = {{0.85f, 0.52f, 0.22f}, {0.55f, 0.55f, 0.58f}, {0.12f, 0.11f, 0.12f},
                                {0.92f, 0.86f, 0.74f}, {0.6f, 0.42f, 0.26f}};
    // One of the five fixed fur colours, chosen by rng.below(5).
    return furs[rng.below(5)];
}

} // namespace

void drawTree(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 leaf = m.colourFor(p, kLeaf * rng.range(0.85f, 1.15f));
    // Trunk: 0.1 wide at the base, tapering to 0.06 at y = -0.5.
    poly(cr, {-0.05, 0.0, -0.03, -0.5, 0.03, -0.5, 0.05, 0.0});
    m.fillLit(Vec3{0.36f, 0.25f, 0.17f}, -0.05f, 0.05f);
    // strokeLit sets the same width again before stroking the two branches.
    cairo_set_line_width(cr, 0.025);
    cairo_move_to(cr, 0.0, -0.38);
    cairo_line_to(cr, -0.16, -0.56);
    cairo_move_to(cr, 0.01, -0.42);
    cairo_line_to(cr, 0.17, -0.6);
    strokeLit(m, Vec3{0.36f, 0.25f, 0.17f}, 0.025);
    // The crown: overlapping clumps, a few lit leaves on the side facing the light.
    const int clumps = 6 + m.detail();
    for (int i = 0; i < clumps; ++i) {
        // The square root spreads clump centres evenly over the crown ellipse's area instead of
        // bunching them near the centre.
        double a = rng.range(0.0f, 6.283f), d = std::sqrt(rng.uniform());
        // The crown ellipse has radii 0.26×0.2 around y = -0.7, and the clumps have radius
        // 0.12–0.2. All of them are filled at once below.
        circle(cr, std::cos(a) * 0.26 * d, -0.7 + std::sin(a) * 0.2 * d, rng.range(0.12f, 0.2f));
    }
    m.fillLit(leaf, -0.42f, 0.42f);
    // Twice as many highlight leaves as clumps.
    for (int i = 0; i < clumps * 2; ++i) {
        double a = rng.range(-1.2f, 1.2f), d = rng.range(0.5f, 1.0f);
        // Angles within ±1.2 rad of horizontal and d ≥ 0.5 keep the highlights toward the crown's
        // rim. Multiplying x by lightSide() mirrors them to the side it selects.
        double x = std::cos(a) * 0.3 * d * m.lightSide(), y = -0.7 + std::sin(a) * 0.22 * d;
        circle(cr, x, y, rng.range(0.025f, 0.05f));
    }
    // Highlights are the leaf colour moved 25% towards pale yellow.
    m.fillFlat(mix(leaf, Vec3{1.0f, 0.95f, 0.6f}, 0.25f), 0.6f);
}

void drawPine(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 needles = m.colourFor(p, Vec3{0.1f, 0.32f, 0.2f} * rng.range(0.85f, 1.15f));
    cairo_rectangle(cr, -0.025, -0.15, 0.05, 0.15);
    m.fillLit(Vec3{0.32f, 0.22f, 0.15f}, -0.025f, 0.025f);
    // 4 + detail/3 tiers.
    const int tiers = 4 + m.detail() / 3;
    for (int k = 0; k < tiers; ++k) {
        double t = double(k) / tiers;
        // For tier k, t = k/tiers. The base rises 0.78·t, the half-width shrinks as 0.21·(1-0.75t)
        // and the height is 0.3-0.08t. For example, with 4 tiers, k = 2 gives base -0.49,
        // half-width 0.131 and apex -0.75.
        double base = -0.1 - t * 0.78, w = 0.21 * (1.0 - t * 0.75);
        poly(cr, {-w, base, 0.0, base - 0.3 + t * 0.08, w, base});
    }
    m.fillLit(needles, -0.21f, 0.21f);
    // Snow caps reuse each tier's apex, with half the width and a base 0.12 higher. This leaves a
    // white tip on every tier.
    if (m.atmosphere().snow) {
        for (int k = 0; k < tiers; ++k) {
            double t = double(k) / tiers;
            double base = -0.1 - t * 0.78, w = 0.21 * (1.0 - t * 0.75);
            poly(cr, {-w * 0.5, base - 0.12, 0.0, base - 0.3 + t * 0.08, w * 0.5, base - 0.12});
        }
        m.fillLit(Vec3{0.95f, 0.96f, 1.0f}, -0.2f, 0.2f);
    }
}

void drawPalm(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    // Lean shifts the trunk top 0.08–0.2 to the right. The trunk narrows from 0.07 wide at the
    // ground to 0.04 at the crown.
    const double lean = rng.range(0.08f, 0.2f);
    cairo_move_to(cr, -0.035, 0.0);
    cairo_curve_to(cr, -0.02, -0.4, lean * 0.5, -0.7, lean - 0.02, -0.9);
    cairo_line_to(cr, lean + 0.02, -0.9);
    cairo_curve_to(cr, lean * 0.5 + 0.03, -0.7, 0.02, -0.4, 0.035, 0.0);
    cairo_close_path(cr);
    m.fillLit(Vec3{0.5f, 0.38f, 0.25f}, -0.04f, 0.04f);
    Vec3 frond = m.colourFor(p, Vec3{0.2f, 0.5f, 0.2f});
    // There are at least 6 fronds, so fronds-1 is never zero.
    const int fronds = 6 + m.detail() / 2;
    for (int i = 0; i < fronds; ++i) {
        // Angles run from -0.05π to -0.95π, a fan over the upper half because up is negative y. 6
        // fronds step by 0.18π.
        double ang = -M_PI * (0.05 + 0.9 * i / (fronds - 1)), len = rng.range(0.32f, 0.42f);
        // The tip's y is squashed to 0.6 and dropped by 0.12, while the midpoint is raised by
        // 0.04. This arches each frond and makes it droop at the end.
        double ex = lean + std::cos(ang) * len, ey = -0.9 + std::sin(ang) * len * 0.6 + 0.12;
        double mx = lean + std::cos(ang) * len * 0.5, my = -0.9 + std::sin(ang) * len * 0.7 - 0.04;
        // Each frond goes out along its upper curve to the tip and returns along the lower curve
        // to just under the crown at -0.88.
        cairo_move_to(cr, lean, -0.9);
        cairo_curve_to(cr, mx, my - 0.05, ex, ey - 0.05, ex, ey);
        cairo_curve_to(cr, ex - 0.02, ey + 0.02, mx, my + 0.05, lean, -0.88);
        cairo_close_path(cr);
    }
    m.fillLit(frond, float(lean - 0.42), float(lean + 0.42));
    // Three coconuts at lean-0.03, lean and lean+0.03 under the fronds.
    for (int i = 0; i < 3; ++i)
        circle(cr, lean + (i - 1) * 0.03, -0.87, 0.025);
    m.fillLit(Vec3{0.4f, 0.3f, 0.15f}, float(lean - 0.05), float(lean + 0.05));
}

// Works in picture pixels, not the unit frame. width is the strip's width in pixels, and x runs
// 0..width.
void drawFlowers(MotifPainter& m, const Placement& p, float width, Rng& rng)
{
    cairo_t* cr = m.cr();
    const SceneLayout& L = m.layout();
    const Atmosphere& a = m.atmosphere();
    const float H = float(L.height);
    // Flowers start at the horizon or 68% down the picture, whichever is lower.
    const float top = std::max(L.horizon, H * 0.68f);
    const float S = float(std::max(L.width, L.height));
    // The count scales with width relative to the picture's larger side. For example, width = S at
    // detail 3 gives 120.
    const int count = int(width / S * (60.0f + 20.0f * float(m.detail())));
    struct Bloom {
        float x, y, r;
        Vec3 colour;
    };
    std::vector<Bloom> blooms;
    for (int i = 0; i < count; ++i) {
        float t = rng.uniform();
        // The square root pushes more flowers toward the bottom edge. The same t also sets the
        // size, so lower flowers are bigger.
        float y = top + (H - top) * std::sqrt(t);
        Vec3 c;
        // Colour is a random colour word if there are any. Otherwise it comes from one of five
        // hues with random saturation.
        if (!a.colourWords.empty())
            c = a.colourWords[size_t(rng.below(int(a.colourWords.size())))];
        else
            c = hsv(std::array<float, 5>{0.0f, 0.08f, 0.14f, 0.8f, 0.92f}[size_t(rng.below(5))], rng.range(0.5f, 0.8f), 0.95f);
        // Radius is S·(0.004 + 0.014·√t): at S = 1000 that is 4 px at the top and 18 px at the
        // bottom. It is 10% larger when p.count is 1 or less.
        blooms.push_back({rng.range(0.0f, width), y, S * (0.004f + 0.014f * std::sqrt(t)) * (p.count > 1 ? 1.0f : 1.1f), c});
    }
    // Sorting by y draws the higher flowers first, so lower ones overlap them.
    std::sort(blooms.begin(), blooms.end(), [](const Bloom& x, const Bloom& y) { return x.y < y.y; });
    for (const Bloom& b : blooms) {
        // Stem from 5r below the bloom, curving up to its centre. The width is at least 0.8 px.
        cairo_move_to(cr, b.x, b.y + b.r * 5);
        cairo_curve_to(cr, b.x + b.r, b.y + b.r * 3, b.x - b.r * 0.5, b.y + b.r, b.x, b.y);
        strokeLit(m, Vec3{0.2f, 0.45f, 0.15f}, std::max(0.8, double(b.r) * 0.25));
        // Five petals at 72° steps, with centres 0.6r out and radius 0.55r. They are filled
        // together, then the yellow centre is drawn over them.
        for (int k = 0; k < 5; ++k) {
            double ang = k * 2 * M_PI / 5;
            circle(cr, b.x + std::cos(ang) * b.r * 0.6, b.y + std::sin(ang) * b.r * 0.6, b.r * 0.55);
        }
        m.fillFlat(b.colour);
        circle(cr, b.x, b.y, b.r * 0.35);
        m.fillFlat(Vec3{0.98f, 0.85f, 0.3f});
    }
}

void drawCat(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 fur = m.colourFor(p, furColour(rng));
    // The tail is stroked first so that the body fills over its root.
    cairo_move_to(cr, -0.22, 0.0);
    cairo_curve_to(cr, -0.46, -0.02, -0.52, -0.24, -0.4, -0.36);
    strokeLit(m, fur * 0.9f, 0.07);
    // Body, head and both ears are subpaths of one path and get one fill.
    cairo_move_to(cr, -0.28, 0.0);
    cairo_curve_to(cr, -0.36, -0.36, -0.2, -0.62, 0.02, -0.62);
    cairo_curve_to(cr, 0.2, -0.6, 0.28, -0.3, 0.24, 0.0);
    cairo_close_path(cr);
    circle(cr, 0.09, -0.74, 0.17);
    poly(cr, {-0.06, -0.8, -0.03, -1.0, 0.07, -0.88});
    poly(cr, {0.11, -0.88, 0.21, -1.0, 0.24, -0.8});
    m.fillLit(fur, -0.36f, 0.28f);
    // Paws, drawn 10% lighter.
    ellipse(cr, 0.0, -0.02, 0.12, 0.035);
    ellipse(cr, 0.16, -0.02, 0.08, 0.03);
    m.fillLit(fur * 1.1f, -0.1f, 0.25f);
    // Green eyes that show only when darkness exceeds 0.5.
    eyes(m, {{0.03, -0.76}, {0.16, -0.76}}, 0.028, Vec3{0.55f, 1.0f, 0.5f});
}

void drawDog(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 fur = m.colourFor(p, furColour(rng));
    // Pointed ears with a 40% chance. Otherwise a darker floppy ear is drawn after the body.
    const bool pointy = rng.uniform() < 0.4f;
    cairo_move_to(cr, -0.26, -0.1);
    cairo_curve_to(cr, -0.4, -0.2, -0.44, -0.36, -0.38, -0.48);
    strokeLit(m, fur * 0.9f, 0.07);
    cairo_move_to(cr, -0.3, 0.0);
    cairo_curve_to(cr, -0.36, -0.3, -0.22, -0.56, 0.0, -0.58);
    cairo_curve_to(cr, 0.18, -0.56, 0.24, -0.3, 0.22, 0.0);
    cairo_close_path(cr);
    circle(cr, 0.08, -0.7, 0.15);
    // Snout reaching right to x = 0.34, where the nose is placed.
    cairo_move_to(cr, 0.12, -0.74);
    cairo_curve_to(cr, 0.3, -0.74, 0.36, -0.66, 0.34, -0.62);
    cairo_curve_to(cr, 0.3, -0.58, 0.2, -0.58, 0.1, -0.6);
    cairo_close_path(cr);
    if (pointy) {
        poly(cr, {-0.04, -0.76, -0.02, -0.96, 0.08, -0.82});
        poly(cr, {0.08, -0.82, 0.16, -0.98, 0.2, -0.78});
    }
    // Leg rectangle, filled in the same call as body, head, snout and any pointed ears.
    cairo_rectangle(cr, 0.08, -0.3, 0.07, 0.3);
    m.fillLit(fur, -0.38f, 0.34f);
    if (!pointy) {
        cairo_move_to(cr, 0.0, -0.8);
        cairo_curve_to(cr, -0.12, -0.78, -0.12, -0.6, -0.06, -0.54);
        cairo_curve_to(cr, 0.0, -0.58, 0.04, -0.7, 0.0, -0.8);
        cairo_close_path(cr);
        m.fillLit(fur * 0.7f, -0.12f, 0.04f);
    }
    circle(cr, 0.34, -0.64, 0.028);
    m.fillFlat(Vec3{0.05f, 0.05f, 0.05f});
    // One eye only, as the head is seen side-on.
    eyes(m, {{0.13, -0.74}}, 0.024, Vec3{1.0f, 0.85f, 0.4f});
}

void drawBird(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 c = m.colourFor(p, Vec3{0.14f, 0.13f, 0.15f});
    // lift moves the wingtips up or down, between y = 0.1 and y = -0.4.
    const double lift = rng.range(-0.15f, 0.35f);
    // Upper edge from the left tip through the centre dip at y = 0.05 to the right tip. The lower
    // edge returns through y = 0.2, giving a thick V.
    cairo_move_to(cr, -1.0, -0.05 - lift);
    cairo_curve_to(cr, -0.62, -0.42 - lift * 0.5, -0.25, -0.32, 0.0, 0.05);
    cairo_curve_to(cr, 0.25, -0.32, 0.62, -0.42 - lift * 0.5, 1.0, -0.05 - lift);
    cairo_curve_to(cr, 0.62, -0.26 - lift * 0.4, 0.28, -0.12, 0.0, 0.2);
    cairo_curve_to(cr, -0.28, -0.12, -0.62, -0.26 - lift * 0.4, -1.0, -0.05 - lift);
    cairo_close_path(cr);
    m.fillLit(c, -1.0f, 1.0f);
}

void drawFish(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    // Koi with a 55% chance: orange with white patches. Otherwise plain blue-grey.
    const bool koi = rng.uniform() < 0.55f;
    Vec3 body = m.colourFor(p, koi ? Vec3{1.0f, 0.48f, 0.12f} : Vec3{0.62f, 0.7f, 0.78f});
    // Fish on a water surface are tilted by -0.45 rad.
    if (p.surface == Surface::Water)
        cairo_rotate(cr, -0.45);
    cairo_move_to(cr, 0.55, 0.0);
    cairo_curve_to(cr, 0.4, -0.34, -0.2, -0.36, -0.55, 0.0);
    cairo_curve_to(cr, -0.2, 0.32, 0.4, 0.3, 0.55, 0.0);
    cairo_close_path(cr);
    // Tail and dorsal fin join the body path, so the clip below covers all three.
    poly(cr, {-0.5, 0.0, -0.95, -0.32, -0.85, 0.0, -0.95, 0.32});
    poly(cr, {-0.1, -0.26, 0.12, -0.45, 0.2, -0.24});
    cairo_save(cr);
    // The clip keeps the koi patches inside the fish outline. The restore after the loop removes
    // it again.
    cairo_clip_preserve(cr);
    m.fillLit(body, -0.9f, 0.55f);
    if (koi)
        for (int i = 0; i < 3; ++i) {
            // Patch rng draws are taken only for koi.
            ellipse(cr, rng.range(-0.4f, 0.35f), rng.range(-0.15f, 0.15f), rng.range(0.08f, 0.16f), rng.range(0.06f, 0.12f));
            m.fillLit(Vec3{0.96f, 0.95f, 0.92f}, -0.5f, 0.5f);
        }
    cairo_restore(cr);
    circle(cr, 0.36, -0.05, 0.04);
    m.fillFlat(Vec3{0.05f, 0.05f, 0.06f});
}

void drawDragon(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 scales = m.colourFor(p, rng.uniform() < 0.5f ? Vec3{0.2f, 0.4f, 0.28f} : Vec3{0.45f, 0.14f, 0.12f});
    // beat lifts both wingtips. sway is the phase of the spine's wave.
    const double beat = rng.range(-0.12f, 0.18f), sway = rng.range(0.0f, 3.0f);
    // A bat's wing: the arm up to the tip, then scalloped back between the fingers.
    auto wing = [&](double rootX, double tipX, double tipY, double reach) {
        cairo_move_to(cr, rootX, -0.04);
        cairo_curve_to(cr, rootX + 0.05, -0.35, tipX + 0.2, tipY + 0.05, tipX, tipY);
        // With reach 0.8 and tipX -0.02, the fingers fall at x = -0.116, -0.26 and rootX - 0.336.
        double fx[3] = {tipX - 0.12 * reach, tipX - 0.3 * reach, rootX - 0.42 * reach};
        double fy[3] = {tipY + 0.38, tipY + 0.62, -0.1};
        double px = tipX, py = tipY;
        for (int i = 0; i < 3; ++i) {
            double mx = (px + fx[i]) / 2 + 0.06, my = (py + fy[i]) / 2 + 0.04;
            cairo_curve_to(cr, mx, my, mx, my, fx[i], fy[i]);
            px = fx[i];
            py = fy[i];
        }
        cairo_close_path(cr);
    };
    // The far wing is drawn first and darker (55%) so the body covers it. The near wing is drawn
    // after the body.
    wing(0.12, -0.02, -0.78 - beat, 0.8);
    m.fillLit(scales * 0.55f, -0.4f, 0.3f);

    // The body: an outline offset either side of a wavy spine, thick at the chest and
    // thin at the tail, with a head at the front.
    const int n = 28 + m.detail() * 2;
    std::vector<std::array<double, 3>> spine; // x, y, half-thickness
    for (int i = 0; i <= n; ++i) {
        double t = double(i) / n;
        // The spine runs from the chest at x = 0.62 back to the tail tip at -0.93.
        double x = 0.62 - t * 1.55;
        // The wave's amplitude grows with t, so the tail swings while the chest stays near y =
        // -0.04.
        double y = -0.04 + 0.1 * std::sin(t * 6.0 + sway) * t;
        // Half-thickness rises from 0.045 to about 0.087 over the first 12%. It then tapers as
        // 0.09(1-t) + 0.008, reaching 0.008 at the tail tip.
        double r = t < 0.12 ? 0.045 + 0.35 * t : 0.09 * (1.0 - t) + 0.008;
        spine.push_back({x, y, r});
    }
    std::vector<std::pair<double, double>> left, right;
    for (size_t i = 0; i < spine.size(); ++i) {
        // The direction comes from the neighbouring points, using the point itself at either end.
        // The 1e-6 floor prevents division by zero when two points coincide.
        const auto& a = spine[i == 0 ? 0 : i - 1];
        const auto& b = spine[std::min(spine.size() - 1, i + 1)];
        double dx = b[0] - a[0], dy = b[1] - a[1], len = std::max(1e-6, std::hypot(dx, dy));
        // Normal: the direction rotated 90°. The outline points lie half-thickness away on each
        // side.
        double nx = -dy / len, ny = dx / len;
        left.push_back({spine[i][0] + nx * spine[i][2], spine[i][1] + ny * spine[i][2]});
        right.push_back({spine[i][0] - nx * spine[i][2], spine[i][1] - ny * spine[i][2]});
    }
    // Left side forward, then right side backwards, so the outline forms one closed loop.
    cairo_move_to(cr, left[0].first, left[0].second);
    for (const auto& [x, y] : left)
        cairo_line_to(cr, x, y);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
    // Head, snout and horns.
    ellipse(cr, 0.66, -0.08, 0.085, 0.06);
    poly(cr, {0.7, -0.11, 0.86, -0.08, 0.7, -0.04});
    poly(cr, {0.62, -0.12, 0.55, -0.24, 0.66, -0.13});
    poly(cr, {0.66, -0.13, 0.62, -0.26, 0.7, -0.13});
    // Tail spade and legs.
    const auto& tip = spine.back();
    // Tail spade triangle around the spine's last point. It is filled together with the body and
    // head.
    poly(cr, {tip[0] + 0.02, tip[1], tip[0] - 0.08, tip[1] - 0.06, tip[0] - 0.06, tip[1] + 0.05});
    m.fillLit(scales, -0.95f, 0.9f);
    // Two legs drawn as strokes below the body.
    cairo_move_to(cr, 0.3, 0.02);
    cairo_line_to(cr, 0.36, 0.16);
    cairo_move_to(cr, -0.12, 0.02);
    cairo_line_to(cr, -0.08, 0.16);
    strokeLit(m, scales * 0.8f, 0.035);
    wing(0.2, 0.1, -0.92 - beat, 1.0);
    m.fillLit(scales * 0.8f, -0.35f, 0.45f);
    eyes(m, {{0.68, -0.1}}, 0.016, Vec3{1.0f, 0.7f, 0.2f});
}

void drawRobot(MotifPainter& m, const Placement& p, Rng& rng)
{
    cairo_t* cr = m.cr();
    Vec3 metal = m.colourFor(p, Vec3{0.68f, 0.7f, 0.74f} * rng.range(0.85f, 1.1f));
    // Eye colour is cyan tinted 20% towards the palette accent, used for the chest light, visor
    // and halo.
    const Vec3 eye = mix(Vec3{0.3f, 0.9f, 1.0f}, m.atmosphere().palette.accent, 0.2f);
    // Both legs are filled in one call, and then both arms in one call.
    cairo_rectangle(cr, -0.14, -0.3, 0.1, 0.3);
    cairo_rectangle(cr, 0.04, -0.3, 0.1, 0.3);
    m.fillLit(metal * 0.7f, -0.14f, 0.14f);
    cairo_rectangle(cr, -0.29, -0.62, 0.08, 0.3);
    cairo_rectangle(cr, 0.21, -0.62, 0.08, 0.3);
    m.fillLit(metal * 0.8f, -0.3f, 0.3f);
    cairo_rectangle(cr, -0.2, -0.66, 0.4, 0.38);
    m.fillLit(metal, -0.2f, 0.2f);
    circle(cr, 0.0, -0.5, 0.05);
    m.fillGlow(eye, 0.6f);
    cairo_rectangle(cr, -0.14, -0.9, 0.28, 0.22);
    m.fillLit(metal, -0.14f, 0.14f);
    cairo_rectangle(cr, -0.1, -0.84, 0.2, 0.06);
    m.fillGlow(eye, 0.7f);
    cairo_move_to(cr, 0.0, -0.9);
    cairo_line_to(cr, 0.0, -0.99);
    strokeLit(m, metal * 0.6f, 0.015);
    // Antenna tip light with a red glow.
    circle(cr, 0.0, -1.0, 0.022);
    m.fillGlow(Vec3{1.0f, 0.3f, 0.3f}, 0.6f);
    // Halo centred on the visor (y = -0.81), growing stronger with darkness.
    m.halo(0.0f, -0.81f, 0.18f, eye, 0.25f + 0.4f * m.atmosphere().darkness());
}

} // namespace qm::server::painter
