#pragma once
// The app's pictures that are not icons (discover samples, onboarding samples, flicker
// frames, style and colour thumbnails): JPEG or PNG files rendered at build time from
// resources/artwork.json. Pictures are file-backed and decoded on first use; a missing
// name gives the empty picture, as a missing image asset would.

#include "platform/foundation/Environment.h"
#include "platform/graphics/Picture.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace qm {

class Artwork {
public:
    // The artwork of this run, created on first use from the process environment.
    static Artwork& shared();

    // $QUILLMERE_ARTWORK_DIR, else the artwork folder of the build tree this was built in.
    static std::filesystem::path folderFrom(const EnvLookup& env);

    // True for a name that can only mean a file inside the folder: no separators, no
    // leading dot, no control characters, at most 128 bytes.
    static bool isPlainName(std::string_view name);

    explicit Artwork(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // The picture "<name>.jpg" (else "<name>.png") with `scale` pixels per point: at the
    // default scale 1 its size in points is its size in pixels, like a generated picture.
    Picture named(std::string_view name, double scale = 1.0);

private:
    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::pair<std::string, double>, Picture, std::less<>> cache_;
};

// Shorthand for Artwork::shared().named(name, scale).
inline Picture artworkNamed(std::string_view name, double scale = 1.0) { return Artwork::shared().named(name, scale); }

} // namespace qm
