#pragma once
// Where Quillmere keeps things: the documents folder with the app folder "Quillmere" and
// its "ArtImages", the config and data folders, and the Pictures folder. Each can be
// pointed elsewhere through the environment so tests and end-to-end runs stay isolated:
//   QUILLMERE_DOCUMENTS_DIR  the documents folder (the app folder is made inside it)
//   QUILLMERE_PICTURES_DIR   the Pictures folder
//   QUILLMERE_CONFIG_HOME    Quillmere's own config folder (holds config.toml)
//   QUILLMERE_DATA_HOME      Quillmere's own data folder (holds defaults.json)
//   QUILLMERE_RESOURCE_DIR   the read-only resources (data file, palette, icons, artwork recipes)
//   QUILLMERE_ARTWORK_DIR    the pictures rendered from the artwork recipes (see Artwork.h)
// Otherwise the XDG rules apply (XDG_CONFIG_HOME, XDG_DATA_HOME, user-dirs.dirs).

#include "platform/foundation/Environment.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace qm {

class Paths {
public:
    // The process environment.
    Paths();
    explicit Paths(EnvLookup env);

    // QUILLMERE_DOCUMENTS_DIR, else the DOCUMENTS entry of user-dirs.dirs, else
    // $HOME/Documents; nothing when there is no home either.
    std::optional<std::filesystem::path> documentsDir() const;
    // "Quillmere" inside the documents folder, or "." when there is none. Created with
    // any missing parents on each call (creation errors are ignored).
    std::filesystem::path appFolder() const;
    // "ArtImages" inside the app folder, created likewise.
    std::filesystem::path artImagesFolder() const;
    // QUILLMERE_PICTURES_DIR, else the PICTURES entry of user-dirs.dirs, else
    // $HOME/Pictures; nothing without a home.
    std::optional<std::filesystem::path> picturesDir() const;
    // QUILLMERE_CONFIG_HOME, else $XDG_CONFIG_HOME/quillmere, else
    // $HOME/.config/quillmere, else ./.quillmere/config. Not created here.
    std::filesystem::path configDir() const;
    std::filesystem::path configFile() const { return configDir() / "config.toml"; }
    // QUILLMERE_DATA_HOME, else $XDG_DATA_HOME/quillmere, else
    // $HOME/.local/share/quillmere, else ./.quillmere/data. Not created here.
    std::filesystem::path dataDir() const;
    std::filesystem::path defaultsFile() const { return dataDir() / "defaults.json"; }

    // QUILLMERE_RESOURCE_DIR, else the resources folder of the source tree this was built
    // from. Not created here.
    std::filesystem::path resourceDir() const;

    // The folder user-dirs.dirs names for e.g. "DOCUMENTS", when it names one.
    std::optional<std::filesystem::path> userDir(std::string_view name) const;

    // Parses one user-dirs.dirs text: XDG_<NAME>_DIR="$HOME/..." or an absolute path.
    static std::optional<std::filesystem::path> parseUserDirs(std::string_view text, std::string_view name,
                                                              const std::filesystem::path& home);

private:
    std::optional<std::filesystem::path> home() const;
    std::filesystem::path xdgConfigHome() const;
    EnvLookup env_;
};

} // namespace qm
