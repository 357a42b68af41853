#pragma once
// The service's picture generator: a deterministic procedural painter. Equal requests
// give equal pictures; the prompt and seed pick the composition, colour words in the
// prompt steer the palette, steps add detail, scale raises contrast and the scheduler
// picks the rendering style. A pure function, usable outside the service.

#include "server/RgbImage.h"

#include <cstdint>
#include <string>

namespace qm::server {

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

// Paints exactly width x height pixels (both must be positive).
RgbImage paint(const PaintRequest& request);

} // namespace qm::server
