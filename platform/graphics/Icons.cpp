/*
 * Loads named SVG icons from one folder, renders them with librsvg into Pictures, and remembers
 * each result under its name and its scale or size variant. lookup holds the mutex for the whole
 * call, rendering included, so concurrent requests for the same variant render it only once.
 * Failures are stored too, as empty Pictures, so a missing icon is logged once per variant and its
 * file is not read again. render refuses files over a size limit and drawing sizes outside (0,
 * 1024] points.
 */
#include "platform/graphics/Icons.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <sstream>

namespace qm {

namespace {

// Icons are a few kilobytes; anything larger is not one of ours.
constexpr std::uintmax_t kMaxIconBytes = 1 << 20;
// An upper bound on each side of the drawn size, in points, whether that size comes from the
// caller or from the SVG.
constexpr double kMaxIconPoints = 1024;

bool plainName(std::string_view name)
{
    // Only letters, digits, '-' and '_' are allowed, up to 64 characters, so a name cannot contain
    // '/' or '.' and cannot leave the folder when it becomes a path.
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

Picture render(const std::filesystem::path& file, std::optional<Size> wanted, double scale)
{
    std::error_code ec;
    // The size is checked before librsvg parses anything; a file that does not exist also fails
    // here, through ec.
    auto bytes = std::filesystem::file_size(file, ec);
    if (ec || bytes > kMaxIconBytes)
        return {};
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleDeleter> handle(rsvg_handle_new_from_file(file.c_str(), &error));
    if (!handle) {
        logWarning("icon " + file.filename().string() + " unreadable: " + (error ? error->message : "?"));
        if (error)
            g_error_free(error);
        return {};
    }
    double w = 0, h = 0;
    // When the SVG has no intrinsic pixel size, the root element's logical box is used instead; if
    // that fails as well, w and h stay 0 and the check below rejects the icon unless a size was
    // requested.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h)) {
        RsvgRectangle ink{}, logical{};
        if (rsvg_handle_get_geometry_for_element(handle.get(), nullptr, &ink, &logical, nullptr)) {
            w = logical.width;
            h = logical.height;
        }
    }
    // A requested size overrides the SVG's own size, and the viewport below stretches the document
    // to fill it.
    Size size = wanted.value_or(Size{w, h});
    if (!(size.width > 0 && size.height > 0 && size.width <= kMaxIconPoints && size.height <= kMaxIconPoints))
        return {};
    bool ok = true;
    // The callback clears ok when librsvg fails to render, and the picture is then discarded
    // instead of returning a partial drawing.
    Picture picture = Picture::draw(size, scale, [&](cairo_t* cr) {
        RsvgRectangle viewport{0, 0, size.width, size.height};
        GError* drawError = nullptr;
        if (!rsvg_handle_render_document(handle.get(), cr, &viewport, &drawError)) {
            ok = false;
            if (drawError)
                g_error_free(drawError);
        }
    });
    return ok ? picture : Picture{};
}

} // namespace

Icons& Icons::shared()
{
    static Icons icons(Paths().resourceDir() / "icons");
    return icons;
}

Icons::Icons(std::filesystem::path folder) : folder_(std::move(folder)) {}

Picture Icons::named(std::string_view name, double scale) { return lookup(name, std::nullopt, scale); }

Picture Icons::named(std::string_view name, Size size, double scale) { return lookup(name, size, scale); }

Picture Icons::lookup(std::string_view name, std::optional<Size> size, double scale)
{
    std::lock_guard lock(mutex_);
    std::ostringstream variant;
    // The scale is written with the stream's default precision, giving keys such as "2" or
    // "2@24x24", so scales that agree to six significant digits share one cache entry.
    variant << scale;
    if (size)
        variant << '@' << size->width << 'x' << size->height;
    auto key = std::make_pair(std::string(name), variant.str());
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    // An unusable name or a non-positive or non-finite scale gives the empty picture without
    // touching the filesystem, and that empty result is cached like any other.
    Picture picture = plainName(name) && scale > 0 && std::isfinite(scale)
                          ? render(folder_ / (std::string(name) + ".svg"), size, scale)
                          : Picture{};
    if (picture.isEmpty())
        logWarning("icon \"" + std::string(name) + "\" is missing");
    cache_.emplace(std::move(key), picture);
    return picture;
}

} // namespace qm
