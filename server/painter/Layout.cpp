/*
 * Turns a prompt reading into a scene plan. planScene sorts the mentioned subjects into sky flags,
 * terrains and things, then settles backdrop, water, time of day, horizon, far bands, ground and
 * light, and last gives each thing a placement with surface, position, height and count. One Rng,
 * seeded by mixing the seed with a fixed constant, makes every random choice, so a layout depends
 * only on the reading, the size and the seed. aspectOf sizes the groups, and riverAt gives the
 * river's course, onto which planScene also moves water things and bridges. The placements come
 * back sorted back to front, with rider links remapped to the new order.
 */
#include "server/painter/Layout.h"

#include "server/painter/PaintKit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::server::painter {
namespace {

// Only these terrains can be the lead that sets the horizon height; sea, lake, beach or street
// lead only when no land is named.
bool isLand(Motif m)
{
    return m == Motif::Mountains || m == Motif::Hills || m == Motif::Dunes || m == Motif::Field ||
           m == Motif::Forest || m == Motif::City;
}

// Far bands, back to front.
int distanceRank(Motif m)
{
    // The rank orders L.far after sorting; -1 keeps a terrain out of the far bands, so Field and
    // Beach never become one.
    switch (m) {
    case Motif::Mountains: return 0;
    case Motif::City: return 1;
    case Motif::Hills: return 2;
    case Motif::Dunes: return 3;
    case Motif::Forest: return 4;
    default: return -1;
    }
}

// Which land the near ground is made of, nearest first.
constexpr std::array<Motif, 7> kGroundOrder{Motif::Field,  Motif::Beach, Motif::Dunes,    Motif::Forest,
                                            Motif::Hills,  Motif::Mountains, Motif::City};

// Group size for a plural subject; below(n) yields 0 to n-1, so plural houses make 3 to 5. Only
// the ranged cases draw from the rng, so the motif changes which draws later choices see.
int groupSize(Motif m, Rng& rng)
{
    switch (m) {
    case Motif::House: return 3 + rng.below(3);
    case Motif::Boat: return 2 + rng.below(3);
    case Motif::Bird: return 5 + rng.below(5);
    case Motif::Fish: return 4 + rng.below(4);
    case Motif::Tree: return 3 + rng.below(3);
    case Motif::Pine: return 4 + rng.below(4);
    case Motif::Palm: return 2 + rng.below(2);
    case Motif::Tower: case Motif::Ship: case Motif::Island: case Motif::Robot: return 2 + rng.below(2);
    case Motif::Cat: case Motif::Dog: case Motif::Temple: case Motif::Dragon: case Motif::Planet:
    case Motif::Lighthouse: case Motif::Barn: return 2;
    default: return 1;
    }
}

// Where the sun stands above the horizon, as a share of the sky's height.
float sunElevation(TimeOfDay t)
{
    // planScene subtracts this share from the horizon's y, so Dusk's negative value puts the sun
    // just below the horizon.
    switch (t) {
    case TimeOfDay::Dawn: return 0.07f;
    case TimeOfDay::Morning: return 0.5f;
    case TimeOfDay::Noon: return 0.8f;
    case TimeOfDay::Sunset: return 0.05f;
    case TimeOfDay::Dusk: return -0.06f;
    case TimeOfDay::Night: return 0.68f; // the moon
    }
    // Reached only for a value outside the named cases.
    return 0.5f;
}

} // namespace

// Width over height of one of a motif: planScene multiplies it by a placement's height to test
// whether the group fits across the picture, so wide motifs such as Bridge are the likeliest to be
// shrunk.
float aspectOf(Motif m)
{
    switch (m) {
    case Motif::Lighthouse: return 0.55f;
    case Motif::Tower: return 0.32f;
    case Motif::Castle: return 1.5f;
    case Motif::Temple: return 0.95f;
    case Motif::House: return 1.25f;
    case Motif::Barn: return 1.3f;
    case Motif::Bridge: return 4.5f;
    case Motif::Boat: return 1.25f;
    case Motif::Ship: return 1.1f;
    case Motif::Island: return 3.0f;
    case Motif::Waterfall: return 0.9f;
    case Motif::Tree: return 0.85f;
    case Motif::Pine: return 0.42f;
    case Motif::Palm: return 0.7f;
    case Motif::Flowers: return 4.0f;
    case Motif::Cat: return 0.75f;
    case Motif::Dog: return 0.8f;
    case Motif::Bird: return 2.0f;
    case Motif::Fish: return 2.0f;
    case Motif::Dragon: return 1.7f;
    case Motif::Portal: return 0.72f;
    case Motif::Robot: return 0.6f;
    case Motif::Planet: return 1.0f;
    default: return 1.0f;
    }
}

RiverSpan riverAt(const SceneLayout& L, float y)
{
    const float W = float(L.width);
    // t runs from 0 at the horizon to 1 at the bottom edge; the divisor is at least 1, so a
    // horizon at the bottom cannot divide by zero.
    const float t = clamp01((y - L.horizon) / std::max(1.0f, float(L.height) - L.horizon));
    const float phase = L.vanishX / W * 10.0f;
    // The centre drifts from the vanishing point toward mid-picture as t grows, with a sine wiggle
    // whose phase follows vanishX, so each layout bends differently.
    float centre = L.vanishX + (W * 0.5f - L.vanishX) * t + W * 0.16f * t * std::sin(t * 5.0f + phase);
    // Width grows with depth: 0.006 W at the horizon, 0.296 W at the bottom, e.g. 296 pixels for W
    // = 1000.
    return {centre, W * (0.006f + 0.05f * t + 0.24f * t * t)};
}

SceneLayout planScene(const PromptReading& reading, int width, int height, int64_t seed)
{
    SceneLayout L;
    L.width = width;
    L.height = height;
    const float W = float(width), H = float(height);
    // Every draw below comes in a fixed order, so adding, removing or moving a draw changes all
    // later choices for the same seed.
    Rng rng(mix64(uint64_t(seed) ^ 0x6c61796f75740001ULL));

    std::vector<SubjectMention> terrains, things;
    size_t placed = 0;
    for (const SubjectMention& m : reading.subjects) {
        switch (m.motif) {
        case Motif::Sun: L.sun = true; continue;
        case Motif::Moon: L.moon = true; continue;
        case Motif::Stars: L.stars = true; continue;
        case Motif::Clouds: L.clouds = true; continue;
        case Motif::Galaxy: L.galaxy = true; continue;
        case Motif::Nebula: L.nebula = true; continue;
        case Motif::Sky: continue;
        default: break;
        }
        // Sky motifs are not counted: only the first kPlacedSubjects of the rest are kept, in
        // mention order.
        if (placed++ >= kPlacedSubjects)
            continue;
        (kindOf(m.motif) == MotifKind::Terrain ? terrains : things).push_back(m);
    }
    // A creature named with a boat rides in it: the boat becomes the focal subject.
    auto rider = std::find_if(things.begin(), things.end(), [](const SubjectMention& t) {
        return t.motif == Motif::Cat || t.motif == Motif::Dog || t.motif == Motif::Robot;
    });
    auto boat = std::find_if(things.begin(), things.end(), [](const SubjectMention& t) { return kindOf(t.motif) == MotifKind::Vehicle; });
    const bool riding = rider != things.end() && boat != things.end();
    // rotate moves the vehicle to where the rider stood and shifts the rider and everything
    // between one place back, so the vehicle takes the rider's earlier role; a vehicle already
    // ahead stays put.
    if (riding && boat > rider)
        std::rotate(rider, boat, boat + 1);
    auto hasTerrain = [&](Motif m) {
        return std::any_of(terrains.begin(), terrains.end(), [&](const SubjectMention& t) { return t.motif == m; });
    };
    auto hasThing = [&](auto pred) { return std::any_of(things.begin(), things.end(), pred); };
    const bool cosmicSky = L.galaxy || L.nebula || L.stars;

    // Nothing to stand on: the first subject's usual setting, else open land, else space.
    if (terrains.empty()) {
        // Only the first thing with a setting lends it. Space needs no things at all and a sky
        // with stars, a galaxy or a nebula; otherwise a terrain-less scene gets hills.
        auto withSetting = std::find_if(things.begin(), things.end(), [](const SubjectMention& t) { return t.setting.has_value(); });
        if (withSetting != things.end())
            terrains.push_back({*withSetting->setting, false, 0.3f, std::nullopt});
        else if (things.empty() && cosmicSky)
            L.backdrop = Backdrop::Space;
        else
            terrains.push_back({Motif::Hills, false, 0.3f, std::nullopt});
    }
    // Underwater outranks Alley, and Alley outranks Street. Space was set only when no terrain
    // exists, so these never replace it.
    if (hasTerrain(Motif::Underwater))
        L.backdrop = Backdrop::Underwater;
    else if (hasTerrain(Motif::Alley))
        L.backdrop = Backdrop::Alley;
    else if (hasTerrain(Motif::Street))
        L.backdrop = Backdrop::Street;

    const bool floats = hasThing([](const SubjectMention& t) {
        return kindOf(t.motif) == MotifKind::Vehicle || t.motif == Motif::Island || t.motif == Motif::Fish;
    });
    // Water is chosen only for an open backdrop, a named sea or beach first. With no water named,
    // a floating thing still gets some: a lake among mountains, forest or hills, else the sea.
    if (L.backdrop == Backdrop::Open) {
        if (hasTerrain(Motif::Sea) || hasTerrain(Motif::Beach))
            L.water = Water::Sea;
        else if (hasTerrain(Motif::Lake))
            L.water = Water::Lake;
        else if (hasTerrain(Motif::River))
            L.water = Water::River;
        else if (floats)
            L.water = (hasTerrain(Motif::Mountains) || hasTerrain(Motif::Forest) || hasTerrain(Motif::Hills)) ? Water::Lake : Water::Sea;
        L.beach = hasTerrain(Motif::Beach);
    }

    // Time of day: named, else night under a starry sky, else a seeded daytime.
    if (reading.time)
        L.time = *reading.time;
    else if (cosmicSky || L.moon || L.backdrop == Backdrop::Space)
        L.time = TimeOfDay::Night;
    else
        L.time = std::array<TimeOfDay, 4>{TimeOfDay::Morning, TimeOfDay::Noon, TimeOfDay::Morning, TimeOfDay::Sunset}[size_t(rng.below(4))];

    // The horizon.
    Motif lead = terrains.empty() ? Motif::Hills : terrains.front().motif;
    // The lead is the first named land; failing that the first terrain, such as Sea; Hills only
    // when no terrain remains, as in Space.
    for (const auto& t : terrains)
        if (isLand(t.motif)) {
            lead = t.motif;
            break;
        }
    // The horizon is a y coordinate: 0 underwater makes the whole picture water, H in space makes
    // it all sky. An open scene ties it to water first, then to the lead, with mountains, forest
    // or city pushing it down to 62–70% of the height.
    switch (L.backdrop) {
    case Backdrop::Street: case Backdrop::Alley: L.horizon = H * rng.range(0.44f, 0.52f); break;
    case Backdrop::Underwater: L.horizon = 0; break;
    case Backdrop::Space: L.horizon = H; break;
    case Backdrop::Open:
        if (L.water == Water::Sea)
            L.horizon = H * rng.range(0.46f, 0.56f);
        else if (L.water == Water::Lake)
            L.horizon = H * rng.range(0.5f, 0.6f);
        else if (L.water == Water::River)
            L.horizon = H * rng.range(0.46f, 0.56f);
        else if (lead == Motif::Mountains || lead == Motif::Forest || lead == Motif::City)
            L.horizon = H * rng.range(0.62f, 0.7f);
        else if (lead == Motif::Dunes)
            L.horizon = H * rng.range(0.56f, 0.64f);
        else
            L.horizon = H * rng.range(0.56f, 0.66f);
        break;
    }
    L.vanishX = W * rng.range(0.38f, 0.62f);
    // A lake ends 55–75% of the way from horizon to bottom, with land below; other water reaches
    // the bottom edge. Example: H = 1000, horizon 550, draw 0.6 gives 820.
    L.waterBottom = L.water == Water::Lake ? L.horizon + (H - L.horizon) * rng.range(0.55f, 0.75f) : H;
    if (L.backdrop == Backdrop::Underwater)
        L.waterBottom = H * rng.range(0.8f, 0.88f); // the sea floor
    // Without a beach the shoreline is H, so taking the min with it leaves a water end unchanged.
    L.shoreline = L.beach ? L.horizon + (H - L.horizon) * rng.range(0.5f, 0.66f) : H;

    // City joins the far bands even in a street or alley; other ranked terrains only in an open
    // scene.
    for (const auto& t : terrains)
        if (distanceRank(t.motif) >= 0 && (L.backdrop == Backdrop::Open || t.motif == Motif::City))
            L.far.push_back(t.motif);
    std::sort(L.far.begin(), L.far.end(), [](Motif a, Motif b) { return distanceRank(a) < distanceRank(b); });
    // Equal motifs are adjacent after the sort, so unique drops a terrain named twice.
    L.far.erase(std::unique(L.far.begin(), L.far.end()), L.far.end());
    L.ground = L.backdrop == Backdrop::Street || L.backdrop == Backdrop::Alley ? Motif::City : lead;
    // In an open scene the first named ground in kGroundOrder replaces the lead, so a Field named
    // after Mountains still becomes the ground.
    for (Motif g : kGroundOrder)
        if (hasTerrain(g) && L.backdrop == Backdrop::Open) {
            L.ground = g;
            break;
        }

    // Light: the sun (or moon) stands over one third, the focal subject over the other.
    L.lightSide = rng.uniform() < 0.5f ? -1.0f : 1.0f;
    // The sun stands 16–30% of the width off centre on the light side, the focal subject W/6 off
    // centre on the other. Example: lightSide -1 and a draw of 0.2 put the sun at 0.3 W and the
    // focal x near 0.667 W.
    L.sunX = W * (0.5f + L.lightSide * rng.range(0.16f, 0.3f));
    const float skyHeight = L.backdrop == Backdrop::Underwater ? H : std::max(L.horizon, H * 0.3f);
    L.sunY = L.horizon - sunElevation(L.time) * skyHeight * 0.9f;
    const float focalX = W * 0.5f - L.lightSide * W / 6.0f;

    // Ground and water things, standing where their kind belongs.
    const bool farShoreThings = (L.water == Water::Sea && !L.beach) || L.water == Water::Lake;
    int role = 0;
    // Roles follow the order of things: role 0 is the focal subject, role 1 stands mirrored across
    // the centre, later roles near the middle.
    for (const SubjectMention& t : things) {
        Placement p;
        p.motif = t.motif;
        p.role = role;
        // This seed also identifies the placement when rider links are remapped after sorting.
        p.seed = rng.next();
        p.count = t.plural ? groupSize(t.motif, rng) : 1;
        p.facingLeft = rng.uniform() < 0.5f;
        const float jitter = rng.range(0.88f, 1.12f);
        float x = role == 0 ? focalX : (role == 1 ? W - focalX : W * 0.5f);
        x += W * rng.range(-0.035f, 0.035f);
        float scale = 1.0f;
        const MotifKind kind = kindOf(t.motif);

        // The first matching case sets the surface, so a fish flies only with no water and no
        // underwater backdrop, and a lighthouse counts as a water thing only when there is water.
        if (t.motif == Motif::Planet) {
            p.surface = Surface::Sky;
            p.base = std::max(L.horizon, H * 0.4f) * rng.range(0.3f, 0.5f);
        } else if (t.motif == Motif::Bird || t.motif == Motif::Dragon ||
                   (t.motif == Motif::Fish && L.water == Water::None && L.backdrop != Backdrop::Underwater)) {
            p.surface = Surface::Air;
            p.base = std::max(L.horizon, H * 0.5f) * rng.range(0.28f, 0.55f);
            if (t.motif == Motif::Fish)
                scale = 1.6f; // a fish in the air is the point of the picture
        } else if (L.backdrop == Backdrop::Underwater) {
            p.surface = t.motif == Motif::Fish ? Surface::Underwater : Surface::Ground;
            p.base = t.motif == Motif::Fish ? H * rng.range(0.35f, 0.6f) : L.waterBottom + (H - L.waterBottom) * 0.4f;
        } else if (kind == MotifKind::Vehicle || t.motif == Motif::Island || t.motif == Motif::Fish ||
                   (t.motif == Motif::Lighthouse && L.water != Water::None)) {
            p.surface = L.water == Water::None ? Surface::Ground : Surface::Water;
            const float waterEnd = std::min(L.water == Water::Lake ? L.waterBottom : H, L.shoreline);
            // The focal water thing lies 22–42% of the way from horizon to the water's end, others
            // farther out; nearer means larger, e.g. d = 0.3 gives scale 1.02.
            const float d = role == 0 ? rng.range(0.22f, 0.42f) : rng.range(0.08f, 0.25f);
            p.base = L.horizon + (waterEnd - L.horizon) * d;
            scale = 0.75f + 0.9f * d;
            if (t.motif == Motif::Lighthouse)
                scale = 0.8f + 0.6f * d;
        } else if (t.motif == Motif::Flowers) {
            p.surface = Surface::Ground;
            x = W * 0.5f;
            p.base = H;
        } else if (kind == MotifKind::Plant && role > 0) {
            // Trees named after the focal subject frame it from the near edge.
            p.surface = Surface::Ground;
            // A framing plant keeps its side of the centre and moves to the outer 4–16% strip of
            // it, near the bottom edge.
            x = x < W * 0.5f ? W * rng.range(0.04f, 0.16f) : W * rng.range(0.84f, 0.96f);
            p.base = H * rng.range(0.94f, 1.0f);
            scale = 1.55f;
        } else if (t.motif == Motif::Bridge) {
            p.surface = L.water == Water::None ? Surface::Ground : Surface::Water;
            x = W * rng.range(0.45f, 0.55f);
            const float waterEnd = L.water == Water::Lake ? L.waterBottom : H;
            p.base = L.horizon + (waterEnd - L.horizon) * rng.range(0.12f, 0.3f);
        } else if (farShoreThings) {
            p.surface = Surface::Ground;
            // Things with distant water and no beach line the far shore just under the horizon,
            // small; L.farShore records that one stands there.
            p.base = L.horizon + 1.0f;
            scale = 0.75f;
            L.farShore = true;
        } else {
            p.surface = Surface::Ground;
            // On open land role 1 stands nearest, the focal subject midway and later roles far
            // back, scaled by depth: d = 0.5 gives 1.0.
            const float d = role == 0 ? rng.range(0.2f, 0.42f) : (role == 1 ? rng.range(0.45f, 0.7f) : rng.range(0.06f, 0.16f));
            p.base = L.horizon + (H - L.horizon) * d;
            scale = 0.6f + 0.8f * d;
        }

        // A close-up centres and enlarges only the focal subject; one on water keeps its base so
        // it stays afloat.
        if (reading.framing == Framing::CloseUp && role == 0) {
            x = W * 0.5f;
            scale *= 2.2f;
            if (p.surface == Surface::Ground)
                p.base = H * 0.99f;
            else if (p.surface != Surface::Water)
                p.base = H * 0.5f;
        }
        // After the close-up, water things and bridges on a river move to its centre line at their
        // base's y.
        if (L.water == Water::River && (p.surface == Surface::Water || t.motif == Motif::Bridge))
            x = riverAt(L, p.base).centre;
        p.x = std::clamp(x, 0.0f, W);
        if (riding && kind == MotifKind::Vehicle && role == 0)
            scale *= 1.5f; // room for its passenger
        p.height = t.size * H * scale * jitter;
        // Fit the whole group inside the picture.
        const float groupWidth = p.height * aspectOf(t.motif) * (p.count > 1 ? 0.6f + 0.55f * float(p.count) : 1.0f);
        const float maxWidth = t.motif == Motif::Flowers ? W * 1.1f : W * 0.92f;
        if (groupWidth > maxWidth && t.motif != Motif::Flowers)
            p.height *= maxWidth / groupWidth;
        // This cap applies to every placement, flowers included.
        p.height = std::min(p.height, H * 0.9f);
        L.placements.push_back(p);
        ++role;
    }

    // A creature and a boat: the creature rides it.
    auto vehicle = std::find_if(L.placements.begin(), L.placements.end(),
                                [](const Placement& p) { return kindOf(p.motif) == MotifKind::Vehicle; });
    // Only the first vehicle carries, and only the first cat, dog or robot boards it. The rider's
    // base is raised by 14% of the hull's height (22% for a ship), and the vehicle drops to a
    // single one.
    if (vehicle != L.placements.end()) {
        for (Placement& p : L.placements)
            if ((p.motif == Motif::Cat || p.motif == Motif::Dog || p.motif == Motif::Robot) && !p.rides) {
                // An index into L.placements in its present, unsorted order.
                p.rides = size_t(vehicle - L.placements.begin());
                p.surface = Surface::Ground;
                p.x = vehicle->x;
                p.base = vehicle->base - vehicle->height * (vehicle->motif == Motif::Ship ? 0.22f : 0.14f);
                p.height = vehicle->height * (vehicle->motif == Motif::Ship ? 0.3f : 0.62f);
                p.count = 1;
                vehicle->carries = true;
                vehicle->count = 1;
                break;
            }
    }

    // Back to front: sky bodies, then by how near things stand, fliers and flowers last.
    auto depthKey = [&](const Placement& p) {
        if (p.surface == Surface::Sky)
            return -1.0f;
        if (p.motif == Motif::Flowers)
            return 4.0f * H;
        if (p.surface == Surface::Air)
            return 3.0f * H + float(p.role);
        if (p.rides) // sits in it: the hull hides its feet
            return L.placements[*p.rides].base - 0.5f;
        return p.base;
    };
    std::vector<std::pair<float, Placement>> keyed;
    for (const Placement& p : L.placements)
        keyed.emplace_back(depthKey(p), p);
    // stable_sort keeps mention order among equal keys.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keep the links pointing at the right place after sorting.
    std::vector<Placement> sorted;
    for (auto& [key, p] : keyed)
        sorted.push_back(p);
    for (Placement& p : sorted)
        if (p.rides) {
            // L.placements keeps the old order until the move below, so the old index still finds
            // the ridden placement, and its seed finds where it went.
            const Placement& ridden = L.placements[*p.rides];
            for (size_t i = 0; i < sorted.size(); ++i)
                if (sorted[i].seed == ridden.seed)
                    p.rides = i;
        }
    L.placements = std::move(sorted);
    return L;
}

} // namespace qm::server::painter
