#pragma once
// The app's named colours, read from resources/palette.json. Each name is looked up
// once and kept for the run; a name the file lacks is a fatal resource error.

#include "platform/graphics/Color.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class Palette {
public:
    // The palette of the app's resources folder, created on first use.
    static Palette& shared();

    explicit Palette(std::filesystem::path file);

    // Aborts with a message naming the colour when the file does not have it.
    const Color& color(std::string_view name);
    // The same lookup without the fatal error.
    std::optional<Color> find(std::string_view name);

private:
    const Color* lookup(std::string_view name, std::string& why);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::map<std::string, Color, std::less<>> cache_; // nodes never move: references stay valid
};

// Shorthand for Palette::shared().color(name).
inline const Color& paletteColor(std::string_view name) { return Palette::shared().color(name); }

} // namespace qm
