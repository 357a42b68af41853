#pragma once
// The service's picture generator: a deterministic procedural painter. It reads the
// prompt for subjects, the time of day, weather and a style, and composes a scene from
// them; a prompt it cannot read gets an abstract composition. Equal requests give equal
// pictures; the seed moves things around, steps add detail, scale raises contrast, the
// sampler changes the rendering and colour words steer the palette. A pure function,
// usable outside the service.

#include "server/RgbImage.h"

#include <cstdint>
#include <string>

namespace qm::server {

namespace painter {
class Vocabulary;
}

struct PaintRequest {
    std::string prompt;
    int64_t seed = 0;
    int steps = 30;
    double scale = 7.5;
    std::string scheduler = "k_lms";
    int width = 512;
    int height = 512;
};

enum class PaintStyle { Landscape, Nebula, Orbs, Aurora };

// The style a scheduler name renders with.
PaintStyle styleForScheduler(const std::string& scheduler);

// Paints exactly width x height pixels (both must be positive), reading the prompt with
// the shared vocabulary.
RgbImage paint(const PaintRequest& request);
// The same with a given vocabulary; an empty one paints the abstract compositions.
RgbImage paint(const PaintRequest& request, const painter::Vocabulary& vocabulary);

} // namespace qm::server
