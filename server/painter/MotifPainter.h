#pragma once
// Draws the placed subjects (and the street, alley or sea-floor backdrops) as vector
// shapes on a transparent layer, lit from the scene's light side, then lays the layer over
// the canvas. Each motif is drawn in its own unit frame: origin where it stands, height 1,
// y up being negative.

#include "server/painter/Atmosphere.h"
#include "server/painter/Layout.h"
#include "server/painter/PaintKit.h"

#include <cairo.h>


namespace qm::server::painter {

class MotifPainter {
public:
    MotifPainter(const SceneLayout& layout, const Atmosphere& atmosphere, int steps);
    ~MotifPainter();
    MotifPainter(const MotifPainter&) = delete;
    MotifPainter& operator=(const MotifPainter&) = delete;

    // Whether the layout has anything for this layer (planets are painted with the sky).
    static bool hasWork(const SceneLayout& layout);
    // Everything the layout places (but planets), reflections first, then back to front.
    void drawScene(Rng& rng);
    // Lays the drawing over the canvas.
    void compositeOnto(Canvas& canvas) const;

    // --- used by the motif drawings ---
    cairo_t* cr() const { return cr_; }
    const Atmosphere& atmosphere() const { return atmo_; }
    const SceneLayout& layout() const { return layout_; }
    int detail() const { return detail_; }
    // The light's side inside the current unit frame (mirrored frames flip it).
    float lightSide() const { return lightSide_; }
    // Fills the current path lit from the light side across [x0, x1] of the unit frame.
    void fillLit(Vec3 colour, float x0, float x1, float alpha = 1.0f);
    void fillFlat(Vec3 colour, float alpha = 1.0f);
    // Something that glows by itself (windows, lamps, eyes): brighter as night falls.
    void fillGlow(Vec3 colour, float dayAlpha = 0.25f);
    void halo(float x, float y, float radius, Vec3 colour, float alpha);
    // The colour a placement takes: a colour word for the first subjects, else `natural`.
    Vec3 colourFor(const Placement& p, Vec3 natural) const;

private:
    void drawReflections();
    // Draws a placement (a reflection is drawn the same way inside a mirrored frame).
    void drawPlacement(const Placement& p);
    void drawOne(const Placement& p, float x, float base, float height, bool flip, Rng& rng);
    void drawBackdrop(Rng& rng);

    const SceneLayout& layout_;
    const Atmosphere& atmo_;
    int detail_;
    float lightSide_ = 1;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// The motif drawings, each in its unit frame.
void drawLighthouse(MotifPainter& m, const Placement& p, Rng& rng);
void drawTower(MotifPainter& m, const Placement& p, Rng& rng);
void drawCastle(MotifPainter& m, const Placement& p, Rng& rng);
void drawTemple(MotifPainter& m, const Placement& p, Rng& rng);
void drawHouse(MotifPainter& m, const Placement& p, Rng& rng);
void drawBarn(MotifPainter& m, const Placement& p, Rng& rng);
void drawBridge(MotifPainter& m, const Placement& p, Rng& rng);
void drawBoat(MotifPainter& m, const Placement& p, Rng& rng);
void drawShip(MotifPainter& m, const Placement& p, Rng& rng);
void drawIsland(MotifPainter& m, const Placement& p, Rng& rng);
void drawWaterfall(MotifPainter& m, const Placement& p, Rng& rng);
void drawPortal(MotifPainter& m, const Placement& p, Rng& rng);
void drawTree(MotifPainter& m, const Placement& p, Rng& rng);
void drawPine(MotifPainter& m, const Placement& p, Rng& rng);
void drawPalm(MotifPainter& m, const Placement& p, Rng& rng);
void drawFlowers(MotifPainter& m, const Placement& p, float width, Rng& rng);
void drawCat(MotifPainter& m, const Placement& p, Rng& rng);
void drawDog(MotifPainter& m, const Placement& p, Rng& rng);
void drawBird(MotifPainter& m, const Placement& p, Rng& rng);
void drawFish(MotifPainter& m, const Placement& p, Rng& rng);
void drawDragon(MotifPainter& m, const Placement& p, Rng& rng);
void drawRobot(MotifPainter& m, const Placement& p, Rng& rng);

// Backdrops, in picture pixels.
void drawStreet(MotifPainter& m, bool alley, Rng& rng);
void drawSeaFloor(MotifPainter& m, Rng& rng);

} // namespace qm::server::painter
