#pragma once
// The app's icons: SVG files in the resources folder ("icons/<name>.svg"), rendered with
// librsvg at the screen's scale and kept once per name and scale. A missing or unreadable
// icon gives the empty picture, as a missing image asset would.

#include "platform/graphics/Picture.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qm {

class Icons {
public:
    // The icons of the app's resources folder, created on first use.
    static Icons& shared();

    explicit Icons(std::filesystem::path folder);

    // The icon at its own size in points (the SVG's width and height) and `scale`.
    Picture named(std::string_view name, double scale = 2.0);
    // The icon drawn to fill `size` points.
    Picture named(std::string_view name, Size size, double scale);

private:
    Picture lookup(std::string_view name, std::optional<Size> size, double scale);

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Picture, std::less<>> cache_;
};

// Shorthand for Icons::shared().named(name, scale).
inline Picture iconNamed(std::string_view name, double scale = 2.0) { return Icons::shared().named(name, scale); }

} // namespace qm
