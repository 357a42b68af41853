/*
 * Maps the app's font names onto installed families and weights from a JSON table, and builds Font
 * values from it. shared() loads the table once from the resources folder through load, which
 * reads a size-limited file and hands the text to parse. parse keeps only entries whose family
 * fontFamilyInstalled confirms and whose weight, if present, is 400, 500, 600 or 700. font and
 * system then answer from the stored entries, falling back to systemFamily_ for unknown names.
 */
#include "platform/graphics/FontTable.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"

#include <pango/pangocairo.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace qm {

namespace {

constexpr size_t kMaxTableBytes = 64 * 1024;

// Only the four weights Font::Weight names pass; parse drops an entry with any other number.
std::optional<Font::Weight> weightFrom(int64_t w)
{
    switch (w) {
    case 400: return Font::Weight::Regular;
    case 500: return Font::Weight::Medium;
    case 600: return Font::Weight::Semibold;
    case 700: return Font::Weight::Bold;
    default: return std::nullopt;
    }
}

} // namespace

bool fontFamilyInstalled(const std::string& family)
{
    // Answers are cached per name for the whole run, so a family installed after its first query
    // still reads as missing; the mutex serialises callers.
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    std::lock_guard lock(mutex);
    if (auto it = known.find(family); it != known.end())
        return it->second;
    bool found = false;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    for (int i = 0; i < count && !found; ++i)
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family.c_str()) == 0;
    g_free(families);
    known[family] = found;
    return found;
}

FontTable& FontTable::shared()
{
    // A missing, oversized or unparsable file gives a default table: no app names and "sans-serif"
    // as the system family.
    static FontTable table = [] {
        auto loaded = load(Paths().resourceDir() / "fonts.json");
        return loaded ? std::move(*loaded) : FontTable{};
    }();
    return table;
}

Result<FontTable> FontTable::load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{"cannot read " + file.filename().string()};
    // One byte past the limit is read so that a file of exactly the limit passes while anything
    // larger is caught below without reading all of it.
    std::string text(kMaxTableBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxTableBytes)
        return Error{"font table too large"};
    return parse(text);
}

Result<FontTable> FontTable::parse(std::string_view json)
{
    auto doc = parseJson(json);
    if (!doc)
        return doc.error();
    const Json& root = *doc;
    if (!root.is_object())
        return Error{"font table is not an object"};
    FontTable table;
    // A missing, malformed or uninstalled system family leaves the default "sans-serif".
    if (auto sys = root.find("system"); sys != root.end() && sys->is_object()) {
        auto fam = sys->find("family");
        if (fam != sys->end() && fam->is_string() && fontFamilyInstalled(fam->get<std::string>()))
            table.systemFamily_ = fam->get<std::string>();
    }
    auto fonts = root.find("fonts");
    // Without a "fonts" object the table still carries the system family.
    if (fonts == root.end() || !fonts->is_object())
        return table;
    for (auto it = fonts->begin(); it != fonts->end(); ++it) {
        const Json& e = it.value();
        if (!e.is_object())
            continue;
        auto fam = e.find("family");
        if (fam == e.end() || !fam->is_string())
            continue;
        Entry entry{fam->get<std::string>(), Font::Weight::Regular};
        if (auto w = e.find("weight"); w != e.end()) {
            // A weight that is not an integer or not a known value drops the whole entry instead
            // of falling back to regular.
            auto weight = w->is_number_integer() ? weightFrom(w->get<int64_t>()) : std::nullopt;
            if (!weight)
                continue;
            entry.weight = *weight;
        }
        // A family that is not installed would silently become Pango's own fallback;
        // leaving the name out makes it the system font instead.
        if (!fontFamilyInstalled(entry.family))
            continue;
        table.fonts_[it.key()] = std::move(entry);
    }
    return table;
}

Font FontTable::font(std::string_view name, double size) const
{
    if (auto it = fonts_.find(name); it != fonts_.end())
        return Font::named(it->second.family, size, it->second.weight);
    // An unknown name gets the system family at regular weight.
    return system(size);
}

// fonts_ uses std::less<>, so a string_view looks up without building a std::string.
bool FontTable::hasFont(std::string_view name) const { return fonts_.find(name) != fonts_.end(); }

Font FontTable::system(double size, Font::Weight weight) const { return Font::named(systemFamily_, size, weight); }

} // namespace qm
