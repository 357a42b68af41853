#pragma once
// The plan of a scene: where the horizon lies, which ground, water and far layers it has,
// and where the first few subjects stand, how large and how many. Pure planning in
// pixels; drawing comes after.

#include "server/painter/Motif.h"
#include "server/painter/Vocabulary.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qm::server::painter {

// How many named subjects (ground, water and things) the layout places.
inline constexpr size_t kPlacedSubjects = 3;

enum class Surface : uint8_t {
    Ground,     // stands on land, base is where it touches
    Water,      // floats, base is the waterline
    Air,        // flies, base is the centre
    Underwater, // swims, base is the centre
    Sky,        // behind the far layers (planets), base is the centre
};

struct Placement {
    Motif motif;
    Surface surface = Surface::Ground;
    float x = 0;      // centre, pixels
    float base = 0;   // see Surface
    float height = 0; // nominal height, pixels
    int count = 1;    // more than one for plurals
    bool facingLeft = false;
    int role = 0;     // 0 the focal subject, then by prompt order
    uint64_t seed = 0;
    // Something this one sits in (a cat in a boat): index into the placements.
    std::optional<size_t> rides;
    bool carries = false; // a boat with someone in it: no sails, drawn in front of them
};

enum class Water : uint8_t { None, Sea, Lake, River };
enum class Backdrop : uint8_t { Open, Street, Alley, Underwater, Space };

struct SceneLayout {
    int width = 0, height = 0;
    TimeOfDay time = TimeOfDay::Morning;
    Backdrop backdrop = Backdrop::Open;
    float horizon = 0;          // pixels; the vanishing point's height for streets
    float vanishX = 0;          // streets and rivers run towards it
    std::vector<Motif> far;     // bands at the horizon, back to front
    bool farShore = false;      // a low shore behind a lake
    Motif ground = Motif::Hills; // what the land below the horizon is made of
    Water water = Water::None;
    float waterBottom = 0;      // where a lake gives way to the near shore
    bool beach = false;
    float shoreline = 0;        // where the sand begins
    // Sky features the prompt named.
    bool sun = false, moon = false, stars = false, clouds = false, galaxy = false, nebula = false;
    float sunX = 0, sunY = 0;   // the sun or moon; may lie below the horizon
    float lightSide = 1;        // -1 when the light comes from the left
    std::vector<Placement> placements; // back to front
};

SceneLayout planScene(const PromptReading& reading, int width, int height, int64_t seed);

// Where the river runs at a height below the horizon (pixels), and how wide it is there.
struct RiverSpan {
    float centre, halfWidth;
};
RiverSpan riverAt(const SceneLayout& layout, float y);

// Width over height of a motif's drawing, for fitting it into the picture.
float aspectOf(Motif motif);

} // namespace qm::server::painter
