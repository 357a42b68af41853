/*
 * Maps colour names to values read from a JSON file, parsing the file again for each name not yet
 * cached. Every successful lookup is stored in a map guarded by one mutex. color() turns a failed
 * lookup into an abort with a reason, and find() turns it into nullopt. Failures are not cached,
 * so asking again for a missing name reads the file again.
 */
#include "platform/graphics/Palette.h"

#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qm {

Palette& Palette::shared()
{
    // A function-local static is built once, even when first used from several threads at once.
    static Palette palette(Paths().resourceDir() / "palette.json");
    return palette;
}

Palette::Palette(std::filesystem::path file) : file_(std::move(file)) {}

const Color* Palette::lookup(std::string_view name, std::string& why)
{
    std::lock_guard lock(mutex_);
    // The transparent comparator lets the string_view be looked up without building a std::string.
    if (auto it = cache_.find(name); it != cache_.end())
        return &it->second;
    // Read per new name: the file is tiny and each name is asked for once.
    std::ifstream in(file_);
    if (!in) {
        why = "cannot read " + file_.string();
        return nullptr;
    }
    // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
    // is reported just below.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) {
        why = file_.string() + " is not a JSON object";
        return nullptr;
    }
    auto entry = doc.find(std::string(name));
    if (entry == doc.end() || !entry->is_string()) {
        why = "missing from " + file_.string();
        return nullptr;
    }
    auto colour = Color::fromHex(entry->get<std::string>());
    if (!colour) {
        why = "has no valid value in " + file_.string();
        return nullptr;
    }
    // The returned pointer stays valid for the palette's lifetime because map nodes never move and
    // entries are never erased.
    return &cache_.emplace(std::string(name), *colour).first->second;
}

const Color& Palette::color(std::string_view name)
{
    std::string why;
    if (const Color* c = lookup(name, why))
        return *c;
    std::fprintf(stderr, "quillmere: fatal resource error: colour \"%.*s\" %s\n", int(name.size()), name.data(), why.c_str());
    std::fflush(stderr);
    std::abort();
}

std::optional<Color> Palette::find(std::string_view name)
{
    std::string why;
    if (const Color* c = lookup(name, why))
        return *c;
    return std::nullopt;
}

} // namespace qm
