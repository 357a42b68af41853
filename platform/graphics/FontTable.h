#pragma once
// The app's font names mapped to installed families and weights ("fonts.json" in the
// resources folder). A name the table does not know, or whose family is not installed,
// gives the system font at the requested size.

#include "platform/foundation/Result.h"
#include "platform/graphics/Font.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class FontTable {
public:
    // Loaded from the resources folder on first use; an unreadable table leaves only the
    // system font.
    static FontTable& shared();

    FontTable() = default;
    static Result<FontTable> load(const std::filesystem::path& file);
    static Result<FontTable> parse(std::string_view json);

    // The font for an app name; the system font (regular weight) when the name is unknown.
    Font font(std::string_view name, double size) const;
    // Whether `name` maps to an installed family.
    bool hasFont(std::string_view name) const;
    // The system font's family with a weight.
    Font system(double size, Font::Weight weight = Font::Weight::Regular) const;

private:
    struct Entry {
        std::string family;
        Font::Weight weight = Font::Weight::Regular;
    };
    std::map<std::string, Entry, std::less<>> fonts_;
    std::string systemFamily_ = "sans-serif";
};

// Whether Pango has a font whose family is exactly `family` (cached per name).
bool fontFamilyInstalled(const std::string& family);

} // namespace qm
