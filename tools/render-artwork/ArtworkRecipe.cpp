/*
 * Turns a JSON recipe file into checked ArtworkRecipe values and renders each one to an image
 * file. readArtworkRecipes bounds and reads the file, and parseArtworkRecipes checks its shape.
 * applyShared fills a Fields value first from "defaults", then from a copy of it for each entry.
 * Every error names its place, such as "artwork[2] (sky).width". writeArtwork calls renderArtwork,
 * which asks server::paint for an RGB image, copies it into a Picture, optionally blurs it with a
 * margin that is cropped off, and encodes it. The bytes are then written to a temporary file and
 * renamed into place.
 */
#include "tools/render-artwork/ArtworkRecipe.h"

#include "platform/graphics/Artwork.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PictureOperations.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>

namespace qm {

namespace {

using nlohmann::json;

// 1 << 20 is 1,048,576 bytes. Larger files are refused before any of them is read.
constexpr std::uintmax_t kMaxRecipeBytes = 1 << 20;
// The blur rounds its corners; painting this much wider and cropping keeps them out.
constexpr int kBlurMargin = 16;

// The settings that both "defaults" and an entry may give. Each entry starts from a copy of the
// parsed defaults, so an entry's keys override the defaults for that entry only.
struct Fields {
    server::PaintRequest paint;
    double blur = 0;
    ArtworkFormat format = ArtworkFormat::Jpeg;
    int quality = 90;
};

Error fail(const std::string& where, const std::string& what) { return Error{where + ": " + what}; }

// A float such as 3.0 fails the integer test. The range is checked on the long long before
// narrowing, so the int conversion cannot overflow for bounds that fit in int.
Result<int> intIn(const json& value, const std::string& where, long long low, long long high)
{
    if (!value.is_number_integer())
        return fail(where, "must be a whole number");
    auto v = value.get<long long>();
    if (v < low || v > high)
        return fail(where, "must be between " + std::to_string(low) + " and " + std::to_string(high));
    return int(v);
}

// Integers pass is_number too. Non-finite values fail, and the message prints the bounds through
// std::to_string, for example "between 0.000000 and 50.000000".
Result<double> realIn(const json& value, const std::string& where, double low, double high)
{
    if (!value.is_number())
        return fail(where, "must be a number");
    double v = value.get<double>();
    if (!std::isfinite(v) || v < low || v > high)
        return fail(where, "must be between " + std::to_string(low) + " and " + std::to_string(high));
    return v;
}

// Applies the members of `object` that both defaults and entries may carry.
Status applyShared(const json& object, Fields& f, const std::string& where,
                   const std::set<std::string, std::less<>>& extra)
{
    // Checks each member as it comes and stops at the first bad one. A key is accepted only if it
    // is known here or listed in `extra`.
    for (const auto& [key, value] : object.items()) {
        std::string at = where + "." + key;
        if (key == "width" || key == "height") {
            // Both sides share the same bounds, 1 to kMaxArtworkSide.
            auto v = intIn(value, at, 1, kMaxArtworkSide);
            if (!v)
                return v.error();
            (key == "width" ? f.paint.width : f.paint.height) = *v;
        } else if (key == "steps") {
            auto v = intIn(value, at, 1, 150);
            if (!v)
                return v.error();
            f.paint.steps = *v;
        } else if (key == "scale") {
            auto v = realIn(value, at, 0, 50);
            if (!v)
                return v.error();
            f.paint.scale = *v;
        } else if (key == "scheduler") {
            if (!value.is_string() || value.get<std::string>().empty())
                return fail(at, "must be a sampler name");
            f.paint.scheduler = value.get<std::string>();
        } else if (key == "blur") {
            auto v = realIn(value, at, 0, kMaxArtworkBlur);
            if (!v)
                return v.error();
            f.blur = *v;
        } else if (key == "format") {
            // Comparing the json value with a string is false for non-strings, so a number or null
            // falls through to the error.
            if (value == "jpeg")
                f.format = ArtworkFormat::Jpeg;
            else if (value == "png")
                f.format = ArtworkFormat::Png;
            else
                return fail(at, "must be \"jpeg\" or \"png\"");
        } else if (key == "quality") {
            auto v = intIn(value, at, 1, 100);
            if (!v)
                return v.error();
            f.quality = *v;
        } else if (!extra.count(key)) {
            return fail(at, "is not a recipe field");
        }
    }
    return success();
}

// Copies packed 3-byte RGB rows into the drawing target as 32-bit pixels with an opaque alpha byte
// and R, G and B in the next bytes down. Flushing before writing the raw data and marking the
// surface dirty afterwards are cairo's rules for touching surface memory directly.
Picture pictureOf(const server::RgbImage& image)
{
    return Picture::draw(Size{double(image.width), double(image.height)}, 1.0, [&](cairo_t* cr) {
        cairo_surface_t* target = cairo_get_target(cr);
        cairo_surface_flush(target);
        unsigned char* data = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
            const std::uint8_t* in = image.row(y);
            for (int x = 0; x < image.width; ++x)
                row[x] = 0xff000000u | std::uint32_t(in[x * 3]) << 16 | std::uint32_t(in[x * 3 + 1]) << 8 | in[x * 3 + 2];
        }
        cairo_surface_mark_dirty(target);
    });
}

} // namespace

// For example, name "sky" with the Png format gives "sky.png", and any other format gives
// "sky.jpg".
std::string ArtworkRecipe::fileName() const { return name + (format == ArtworkFormat::Png ? ".png" : ".jpg"); }

Result<std::vector<ArtworkRecipe>> parseArtworkRecipes(std::string_view text)
{
    // With exceptions off, bad JSON yields a discarded value instead of throwing.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return Error{"the recipes are not a JSON object"};
    // Only "defaults" and "artwork" may appear at the top level. Any other member fails the whole
    // file.
    for (const auto& [key, value] : root.items())
        if (key != "defaults" && key != "artwork")
            return fail(key, "is not a recipe file member");
    Fields defaults;
    if (root.contains("defaults")) {
        if (!root["defaults"].is_object())
            return Error{"defaults: must be an object"};
        if (auto s = applyShared(root["defaults"], defaults, "defaults", {}); !s)
            return s.error();
    }
    if (!root.contains("artwork") || !root["artwork"].is_array())
        return Error{"artwork: must be a list of recipes"};

    std::vector<ArtworkRecipe> recipes;
    std::set<std::string, std::less<>> names;
    // The first bad entry ends parsing, so a partial list is never returned.
    for (std::size_t i = 0; i < root["artwork"].size(); ++i) {
        const json& entry = root["artwork"][i];
        std::string where = "artwork[" + std::to_string(i) + "]";
        if (!entry.is_object())
            return fail(where, "must be an object");
        if (!entry.contains("name") || !entry["name"].is_string() || !Artwork::isPlainName(entry["name"].get<std::string>()))
            return fail(where + ".name", "must be a plain file name");
        std::string name = entry["name"];
        where += " (" + name + ")";
        // Names must be unique even when the formats differ.
        if (!names.insert(name).second)
            return fail(where, "repeats an earlier name");
        if (!entry.contains("prompt") || !entry["prompt"].is_string() || entry["prompt"].get<std::string>().empty())
            return fail(where + ".prompt", "must be a non-empty text");
        if (!entry.contains("seed") || !entry["seed"].is_number_integer())
            return fail(where + ".seed", "must be a whole number");
        Fields f = defaults;
        // The extra set lets through the three keys already checked above, and they are not stored
        // in Fields.
        if (auto s = applyShared(entry, f, where, {"name", "prompt", "seed"}); !s)
            return s.error();
        ArtworkRecipe recipe;
        recipe.name = std::move(name);
        recipe.paint = f.paint;
        // Prompt and seed are set after copying f.paint because Fields never carries them.
        recipe.paint.prompt = entry["prompt"];
        recipe.paint.seed = entry["seed"].get<std::int64_t>();
        recipe.blur = f.blur;
        recipe.format = f.format;
        recipe.quality = f.quality;
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

Result<std::vector<ArtworkRecipe>> readArtworkRecipes(const std::filesystem::path& file)
{
    std::error_code ec;
    // The size is taken first so the buffer below can be allocated to exactly that size, and only
    // after the size limit passes.
    auto bytes = std::filesystem::file_size(file, ec);
    if (ec)
        return Error{file.string() + ": " + ec.message()};
    if (bytes > kMaxRecipeBytes)
        return Error{file.string() + ": too large for a recipe file"};
    std::ifstream in(file, std::ios::binary);
    std::string text(bytes, '\0');
    // The read fails if the file holds fewer bytes than file_size reported.
    if (!in.read(text.data(), std::streamsize(bytes)))
        return Error{file.string() + ": unreadable"};
    auto recipes = parseArtworkRecipes(text);
    if (!recipes)
        return Error{file.string() + ": " + recipes.error().message};
    return recipes;
}

Result<std::vector<std::uint8_t>> renderArtwork(const ArtworkRecipe& recipe)
{
    // The margin applies only when blurring. A 512×512 blurred recipe is painted at 544×544.
    const int margin = recipe.blur > 0 ? kBlurMargin : 0;
    server::PaintRequest request = recipe.paint;
    request.width += 2 * margin;
    request.height += 2 * margin;
    Picture picture = pictureOf(server::paint(request));
    if (picture.isEmpty())
        return Error{recipe.name + ": the painter gave no picture"};
    if (recipe.blur > 0) {
        auto blurred = blurImage(picture, recipe.blur);
        if (!blurred)
            return Error{recipe.name + ": blur failed"};
        Size size{double(recipe.paint.width), double(recipe.paint.height)};
        // Draws the blurred image shifted by -16, -16 into a picture of the recipe's own size,
        // which keeps the central 512×512 and drops the blurred edges. The nearest filter at 1:1
        // avoids any resampling.
        picture = Picture::draw(size, 1.0, [&](cairo_t* cr) {
            blurred->drawIn(cr, Rect{-double(margin), -double(margin), double(request.width), double(request.height)},
                            CAIRO_FILTER_NEAREST);
        });
    }
    return recipe.format == ArtworkFormat::Png ? encodePNG(picture.bitmap())
                                               : encodeJPEG(picture.bitmap(), recipe.quality);
}

Status writeArtwork(const ArtworkRecipe& recipe, const std::filesystem::path& folder)
{
    auto bytes = renderArtwork(recipe);
    if (!bytes)
        return bytes.error();
    auto target = folder / recipe.fileName();
    // The temporary sits in the same folder, for example "sky.jpg.part".
    auto temporary = folder / (recipe.fileName() + ".part");
    {
        // Truncating overwrites any .part left by an earlier stopped run.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        if (!out.flush())
            return Error{temporary.string() + ": cannot write"};
    }
    std::error_code ec;
    // On failure the temporary is removed. Reusing `ec` discards any error from the removal
    // itself.
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return Error{target.string() + ": cannot write"};
    }
    return success();
}

} // namespace qm
