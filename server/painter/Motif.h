#pragma once
// What the painter knows how to draw, and the words that call for more than a motif:
// times of day, weather and finishing styles. The vocabulary file maps prompt words onto
// these names; the drawing lives in code.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::server::painter {

enum class Motif : uint8_t {
    // In the sky.
    Sky, Sun, Moon, Stars, Clouds, Galaxy, Nebula,
    // Ground and water that set the horizon.
    Mountains, Hills, Dunes, Sea, Lake, River, Beach, Field, Forest, City, Street, Alley, Underwater,
    // Things standing in the scene.
    Island, Waterfall, Tree, Pine, Palm, Flowers, Tower, Lighthouse, Castle, Temple, House, Barn,
    Bridge, Boat, Ship, Cat, Dog, Bird, Fish, Dragon, Planet, Portal, Robot,
};
inline constexpr int kMotifCount = int(Motif::Robot) + 1;

// How a motif takes part in the layout.
enum class MotifKind : uint8_t {
    SkyFeature, // drawn into the sky, takes no place of its own
    Terrain,    // sets the horizon and the ground
    Scenery,    // stands on the ground or the water (buildings, islands, bridges)
    Vehicle,    // floats on water
    Plant,
    Creature,   // walks, sits, flies or swims
    Cosmic,     // large bodies and gates
};

MotifKind kindOf(Motif motif);
std::string_view nameOf(Motif motif);
std::optional<Motif> motifNamed(std::string_view name);

enum class TimeOfDay : uint8_t { Dawn, Morning, Noon, Sunset, Dusk, Night };
inline constexpr int kTimeCount = int(TimeOfDay::Night) + 1;
std::string_view nameOf(TimeOfDay time);
std::optional<TimeOfDay> timeNamed(std::string_view name);

enum class Weather : uint8_t { Rain, Snow, Storm, Fog };
inline constexpr int kWeatherCount = int(Weather::Fog) + 1;
std::string_view nameOf(Weather weather);
std::optional<Weather> weatherNamed(std::string_view name);

// The finishing pass over the whole picture.
enum class Finish : uint8_t { None, Oil, Watercolor, Pencil, PixelArt, Neon, Cartoon, Photo };
inline constexpr int kFinishCount = int(Finish::Photo) + 1;
std::string_view nameOf(Finish finish);
std::optional<Finish> finishNamed(std::string_view name);

// How the main subject is framed.
enum class Framing : uint8_t { Scene, CloseUp };
std::string_view nameOf(Framing framing);
std::optional<Framing> framingNamed(std::string_view name);

} // namespace qm::server::painter
