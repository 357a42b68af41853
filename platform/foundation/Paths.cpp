/*
 * Resolves the app's folders from environment variables through a replaceable EnvLookup. The
 * documents, pictures, config and data lookups each try the app's override variable, then the XDG
 * variable or user-dirs.dirs entry, then a folder under HOME, then a relative fallback. XDG values
 * count only when absolute, while the app's overrides may be relative. The app folders under
 * Documents are created on request, and user-dirs.dirs is read afresh on each lookup.
 */
#include "platform/foundation/Paths.h"

#include "platform/foundation/AtomicFile.h"

#include <string>

namespace qm {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absoluteFromEnv(const EnvLookup& env, const std::string& name)
{
    auto v = env(name);
    // XDG says relative values are invalid and must be ignored.
    if (!v || v->front() != '/')
        return std::nullopt;
    return fs::path(*v);
}

// Our own overrides may be relative; the test harness often passes one.
std::optional<fs::path> overrideFromEnv(const EnvLookup& env, const std::string& name)
{
    auto v = env(name);
    if (!v)
        return std::nullopt;
    return fs::path(*v);
}

fs::path created(fs::path dir)
{
    std::error_code ec;
    // Failure is reported only into ec, which is not read, so the path comes back either way.
    fs::create_directories(dir, ec);
    return dir;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

Paths::Paths() : env_(processEnvironment()) {}
Paths::Paths(EnvLookup env) : env_(std::move(env)) {}

std::optional<fs::path> Paths::home() const { return absoluteFromEnv(env_, "HOME"); }

fs::path Paths::xdgConfigHome() const
{
    if (auto v = absoluteFromEnv(env_, "XDG_CONFIG_HOME"))
        return *v;
    if (auto h = home())
        return *h / ".config";
    // With neither variable usable, configuration is looked for relative to the working directory.
    return fs::path(".");
}

std::optional<fs::path> Paths::parseUserDirs(std::string_view text, std::string_view name,
                                             const fs::path& home)
{
    // For the name "DOCUMENTS" the key is XDG_DOCUMENTS_DIR.
    const std::string key = "XDG_" + std::string(name) + "_DIR";
    std::optional<fs::path> found;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = trim(text.substr(0, eol));
        // Drops the line and its newline; the last line may lack a newline.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.empty() || line.front() == '#')
            continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || trim(line.substr(0, eq)) != key)
            continue;
        std::string_view value = trim(line.substr(eq + 1));
        // Only double-quoted values count; unquoted or single-quoted values are skipped.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        std::string unescaped;
        // A backslash is dropped and the next character is kept as is, so \" yields a quote.
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        std::string_view v = unescaped;
        // XDG_DOCUMENTS_DIR="$HOME/Docs" with home /home/u gives /home/u/Docs; a relative value
        // such as "Docs" matches no branch and leaves found as it was.
        if (v == "$HOME" || v == "$HOME/")
            found = home; // a disabled entry means the home folder itself
        else if (v.substr(0, 6) == "$HOME/")
            found = home / fs::path(std::string(v.substr(6)));
        else if (!v.empty() && v.front() == '/')
            found = fs::path(unescaped);
        // the last valid line wins, like the shell that sources the file
    }
    return found;
}

std::optional<fs::path> Paths::userDir(std::string_view name) const
{
    auto h = home();
    if (!h)
        return std::nullopt;
    // When the read yields nothing there is no answer here, and callers fall back to a folder
    // under HOME.
    auto text = readFileBounded(xdgConfigHome() / "user-dirs.dirs", 64 * 1024);
    if (!text)
        return std::nullopt;
    return parseUserDirs(*text, name, *h);
}

std::optional<fs::path> Paths::documentsDir() const
{
    if (auto v = overrideFromEnv(env_, "QUILLMERE_DOCUMENTS_DIR"))
        return v;
    if (auto v = userDir("DOCUMENTS"))
        return v;
    if (auto h = home())
        return *h / "Documents";
    return std::nullopt;
}

fs::path Paths::appFolder() const
{
    auto docs = documentsDir();
    // Without any documents folder, the working directory is used as the app folder.
    if (!docs)
        return created(fs::path("."));
    return created(*docs / "Quillmere");
}

fs::path Paths::artImagesFolder() const { return created(appFolder() / "ArtImages"); }

std::optional<fs::path> Paths::picturesDir() const
{
    if (auto v = overrideFromEnv(env_, "QUILLMERE_PICTURES_DIR"))
        return v;
    if (auto v = userDir("PICTURES"))
        return v;
    if (auto h = home())
        return *h / "Pictures";
    return std::nullopt;
}

fs::path Paths::configDir() const
{
    if (auto v = overrideFromEnv(env_, "QUILLMERE_CONFIG_HOME"))
        return *v;
    if (auto v = absoluteFromEnv(env_, "XDG_CONFIG_HOME"))
        return *v / "quillmere";
    if (auto h = home())
        return *h / ".config" / "quillmere";
    // Last resort when HOME is unset or relative: a folder under the working directory.
    return fs::path(".quillmere") / "config";
}

fs::path Paths::dataDir() const
{
    if (auto v = overrideFromEnv(env_, "QUILLMERE_DATA_HOME"))
        return *v;
    if (auto v = absoluteFromEnv(env_, "XDG_DATA_HOME"))
        return *v / "quillmere";
    if (auto h = home())
        return *h / ".local" / "share" / "quillmere";
    return fs::path(".quillmere") / "data";
}

std::filesystem::path Paths::resourceDir() const
{
    // A build-time QUILLMERE_RESOURCE_DIR, when defined, is the fallback; otherwise it is a
    // relative "resources" folder.
    if (auto dir = env_("QUILLMERE_RESOURCE_DIR"); dir && !dir->empty())
        return *dir;
#ifdef QUILLMERE_RESOURCE_DIR
    return QUILLMERE_RESOURCE_DIR;
#else
    return "resources";
#endif
}

} // namespace qm
