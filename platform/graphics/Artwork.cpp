/*
 * Looks up named pictures in one folder and caches each result by name and scale under a mutex.
 * shared() builds the single instance from the process environment. A name passes isPlainName()
 * before any path is built, and the first readable extension wins. A miss is cached too, so its
 * warning is logged only once per name and scale.
 */
#include "platform/graphics/Artwork.h"

#include "platform/foundation/Log.h"

#include <cmath>

namespace qm {

namespace {

constexpr std::size_t kMaxNameBytes = 128;
// The extensions the build writes, in lookup order.
constexpr const char* kExtensions[] = {".jpg", ".png"};

} // namespace

Artwork& Artwork::shared()
{
    static Artwork artwork(folderFrom(processEnvironment()));
    return artwork;
}

std::filesystem::path Artwork::folderFrom(const EnvLookup& env)
{
    // An empty variable is treated like an unset one and falls through to the build-time folder.
    if (auto dir = env("QUILLMERE_ARTWORK_DIR"); dir && !dir->empty())
        return *dir;
#ifdef QUILLMERE_ARTWORK_DIR
    return QUILLMERE_ARTWORK_DIR;
#else
    return "artwork";
#endif
}

bool Artwork::isPlainName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '.')
        return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // DEL and bytes below 0x20 are refused along with both separators, so a name cannot leave
        // the folder or contain control characters.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

Artwork::Artwork(std::filesystem::path folder) : folder_(std::move(folder)) {}

Picture Artwork::named(std::string_view name, double scale)
{
    // Written as !(scale > 0), this also rejects NaN, which no ordered comparison accepts.
    if (!isPlainName(name) || !(scale > 0) || !std::isfinite(scale))
        return {};
    std::lock_guard lock(mutex_);
    auto key = std::make_pair(std::string(name), scale);
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    Picture picture;
    for (const char* extension : kExtensions) {
        auto path = folder_ / (std::string(name) + extension);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        // A file that exists but fails to decode does not end the search. The next extension is
        // still tried.
        if (auto read = Picture::fromFile(path, scale)) {
            picture = *read;
            break;
        }
    }
    if (picture.isEmpty())
        logWarning("artwork \"" + std::string(name) + "\" is missing");
    // An empty picture is cached as well, so a missing name is not looked for on disk again at the
    // same scale.
    cache_.emplace(std::move(key), picture);
    return picture;
}

} // namespace qm
