/*
 * Turns motifs, times of day, weather, finishes and framings into their names and back, using
 * constant tables indexed by the enum's numeric value. Entry i of each table must name value i of
 * its enum, so any reordering of an enum needs the same reordering here. Name lookups are exact,
 * case-sensitive linear scans that return the first match, or nullopt when no entry matches.
 */
#include "server/painter/Motif.h"

#include <array>

namespace qm::server::painter {
namespace {

// One row per motif: the word used for it and how it takes part in the layout.
struct MotifInfo {
    std::string_view name;
    MotifKind kind;
};

// Sized by kMotifCount, so row i answers for Motif(i); "robot" sits last, matching the enum's last
// value.
constexpr std::array<MotifInfo, kMotifCount> kMotifs{{
    {"sky", MotifKind::SkyFeature},       {"sun", MotifKind::SkyFeature},     {"moon", MotifKind::SkyFeature},
    {"stars", MotifKind::SkyFeature},     {"clouds", MotifKind::SkyFeature},  {"galaxy", MotifKind::SkyFeature},
    {"nebula", MotifKind::SkyFeature},    {"mountains", MotifKind::Terrain},  {"hills", MotifKind::Terrain},
    {"dunes", MotifKind::Terrain},        {"sea", MotifKind::Terrain},        {"lake", MotifKind::Terrain},
    {"river", MotifKind::Terrain},        {"beach", MotifKind::Terrain},      {"field", MotifKind::Terrain},
    {"forest", MotifKind::Terrain},       {"city", MotifKind::Terrain},       {"street", MotifKind::Terrain},
    {"alley", MotifKind::Terrain},        {"underwater", MotifKind::Terrain}, {"island", MotifKind::Scenery},
    {"waterfall", MotifKind::Scenery},    {"tree", MotifKind::Plant},         {"pine", MotifKind::Plant},
    {"palm", MotifKind::Plant},           {"flowers", MotifKind::Plant},      {"tower", MotifKind::Scenery},
    {"lighthouse", MotifKind::Scenery},   {"castle", MotifKind::Scenery},     {"temple", MotifKind::Scenery},
    {"house", MotifKind::Scenery},        {"barn", MotifKind::Scenery},       {"bridge", MotifKind::Scenery},
    {"boat", MotifKind::Vehicle},         {"ship", MotifKind::Vehicle},       {"cat", MotifKind::Creature},
    {"dog", MotifKind::Creature},         {"bird", MotifKind::Creature},      {"fish", MotifKind::Creature},
    {"dragon", MotifKind::Creature},      {"planet", MotifKind::Cosmic},      {"portal", MotifKind::Cosmic},
    {"robot", MotifKind::Creature},
}};

constexpr std::array<std::string_view, kTimeCount> kTimes{"dawn", "morning", "noon", "sunset", "dusk", "night"};
constexpr std::array<std::string_view, kWeatherCount> kWeathers{"rain", "snow", "storm", "fog"};
// "pixel" names PixelArt and "none" names None; the order follows the Finish enum.
constexpr std::array<std::string_view, kFinishCount> kFinishes{"none",  "oil",  "watercolor", "pencil",
                                                               "pixel", "neon", "cartoon",    "photo"};
constexpr std::array<std::string_view, 2> kFramings{"scene", "closeup"};

// Shared name search for the enums whose tables hold bare names; the matching index is cast
// straight to the enum.
template <typename E, size_t N>
std::optional<E> lookUp(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return E(i);
    return std::nullopt;
}

} // namespace

// Both index the table directly, so the motif must be one of the declared values.
MotifKind kindOf(Motif motif) { return kMotifs[size_t(motif)].kind; }
std::string_view nameOf(Motif motif) { return kMotifs[size_t(motif)].name; }

// Scans by hand rather than through lookUp, because these rows carry a kind next to the name.
std::optional<Motif> motifNamed(std::string_view name)
{
    for (size_t i = 0; i < kMotifs.size(); ++i)
        if (kMotifs[i].name == name)
            return Motif(i);
    return std::nullopt;
}

std::string_view nameOf(TimeOfDay time) { return kTimes[size_t(time)]; }
std::optional<TimeOfDay> timeNamed(std::string_view name) { return lookUp<TimeOfDay>(kTimes, name); }
std::string_view nameOf(Weather weather) { return kWeathers[size_t(weather)]; }
std::optional<Weather> weatherNamed(std::string_view name) { return lookUp<Weather>(kWeathers, name); }
std::string_view nameOf(Finish finish) { return kFinishes[size_t(finish)]; }
std::optional<Finish> finishNamed(std::string_view name) { return lookUp<Finish>(kFinishes, name); }
std::string_view nameOf(Framing framing) { return kFramings[size_t(framing)]; }
std::optional<Framing> framingNamed(std::string_view name) { return lookUp<Framing>(kFramings, name); }

} // namespace qm::server::painter
