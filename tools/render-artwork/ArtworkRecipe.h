#pragma once
// The build-time artwork: recipes read from resources/artwork.json and the pictures the
// local painter makes from them. A recipe always gives the same bytes, so the artwork
// folder can be rebuilt from a clean tree without committing a single picture.

#include "platform/foundation/Result.h"
#include "server/Painter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class ArtworkFormat { Jpeg, Png };

struct ArtworkRecipe {
    std::string name;          // the asset name; also the file name without extension
    server::PaintRequest paint;
    double blur = 0;           // Gaussian blur after painting, standard deviation in pixels
    ArtworkFormat format = ArtworkFormat::Jpeg;
    int quality = 90;          // JPEG only

    std::string fileName() const;
};

// Bounds that keep a recipe file from asking for absurd work.
inline constexpr int kMaxArtworkSide = 2048;
inline constexpr double kMaxArtworkBlur = 64;

// Decodes {"defaults": {...}, "artwork": [{...}, ...]}. Every entry needs "name",
// "prompt" and "seed"; "width", "height", "steps", "scale", "scheduler", "blur", "format"
// ("jpeg" or "png") and "quality" fall back to "defaults", then to the painter's own.
// Unknown keys, out-of-range values and repeated names are errors, never skipped.
Result<std::vector<ArtworkRecipe>> parseArtworkRecipes(std::string_view json);
Result<std::vector<ArtworkRecipe>> readArtworkRecipes(const std::filesystem::path& file);

// The encoded picture of one recipe.
Result<std::vector<std::uint8_t>> renderArtwork(const ArtworkRecipe& recipe);

// Renders one recipe into `folder` (through a temporary file, so a stopped build never
// leaves half a picture behind).
Status writeArtwork(const ArtworkRecipe& recipe, const std::filesystem::path& folder);

} // namespace qm
