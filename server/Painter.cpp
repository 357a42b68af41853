/*
 * Maps scheduler names to painting styles through a fixed table, and paints a request by reading
 * its prompt with a vocabulary. A readable prompt yields a scene, anything else an abstract
 * composition, and both get a finish seeded by the request's seed.
 */
#include "server/Painter.h"

#include "server/painter/Composition.h"
#include "server/painter/Finish.h"
#include "server/painter/PaintKit.h"
#include "server/painter/Scene.h"
#include "server/painter/Vocabulary.h"

#include <string_view>
#include <utility>

namespace qm::server {

PaintStyle styleForScheduler(const std::string& scheduler)
{
    static constexpr std::pair<std::string_view, PaintStyle> known[] = {
        {"k_lms", PaintStyle::Landscape}, {"euler_a", PaintStyle::Nebula}, {"k_euler_a", PaintStyle::Nebula},
        {"ddim", PaintStyle::Orbs},       {"pndm", PaintStyle::Aurora},   {"k_euler", PaintStyle::Aurora},
        {"dpm", PaintStyle::Orbs},        {"k_heun", PaintStyle::Landscape},
    };
    for (const auto& [name, style] : known)
        if (name == scheduler)
            return style;
    // Unknown names fall to their FNV-1a hash modulo four, so each name keeps one of the four
    // styles from call to call.
    return PaintStyle(painter::fnv1a(scheduler) % 4);
}

RgbImage paint(const PaintRequest& request)
{
    return paint(request, painter::Vocabulary::shared());
}

RgbImage paint(const PaintRequest& request, const painter::Vocabulary& vocabulary)
{
    const painter::PromptReading reading = vocabulary.read(request.prompt);
    RgbImage image = reading.paintsScene() ? painter::paintScene(request, reading) : painter::paintComposition(request);
    // The finish runs after either branch, so scenes and compositions both receive it.
    painter::applyFinish(image, reading.finish, request.seed);
    return image;
}

} // namespace qm::server
