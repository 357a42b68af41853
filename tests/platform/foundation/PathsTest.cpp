/*
 * Checks how Paths picks its folders from an environment map: QUILLMERE_* overrides first, then
 * absolute XDG variables, then folders under HOME, with relative fallbacks when HOME is missing.
 * It also checks the user-dirs.dirs parser, that asking for the documents folder creates nothing,
 * and that the art images folder is created with its parents on request. When that creation fails,
 * the path is still returned.
 */
#include "platform/foundation/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(PathsTest, FoldersFollowOverridesThenXdgThenHome)
{
    struct Case {
        std::string name;
        std::map<std::string, std::string> env;
        std::optional<fs::path> documents;
        fs::path config, data;
        std::optional<fs::path> pictures;
    };
    // Relative XDG values count as unset, so HOME-based folders apply; without HOME there are no
    // documents or pictures folders, and config and data become paths relative to the current
    // folder.
    const std::vector<Case> cases = {
        {"home only", {{"HOME", "/h"}}, "/h/Documents", "/h/.config/quillmere", "/h/.local/share/quillmere",
         "/h/Pictures"},
        {"xdg", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}}, "/h/Documents",
         "/cfg/quillmere", "/dat/quillmere", "/h/Pictures"},
        {"relative xdg ignored", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "dat"}},
         "/h/Documents", "/h/.config/quillmere", "/h/.local/share/quillmere", "/h/Pictures"},
        {"own overrides win",
         {{"HOME", "/h"}, {"XDG_DATA_HOME", "/dat"}, {"QUILLMERE_DATA_HOME", "/q/data"},
          {"QUILLMERE_CONFIG_HOME", "/q/cfg"}, {"QUILLMERE_DOCUMENTS_DIR", "/q/docs"},
          {"QUILLMERE_PICTURES_DIR", "/q/pics"}},
         "/q/docs", "/q/cfg", "/q/data", "/q/pics"},
        {"no home", {}, std::nullopt, ".quillmere/config", ".quillmere/data", std::nullopt},
    };
    for (const auto& c : cases) {
        Paths p(environmentFrom(c.env));
        EXPECT_EQ(p.documentsDir(), c.documents) << c.name;
        EXPECT_EQ(p.configDir(), c.config) << c.name;
        EXPECT_EQ(p.configFile(), c.config / "config.toml") << c.name;
        EXPECT_EQ(p.dataDir(), c.data) << c.name;
        EXPECT_EQ(p.defaultsFile(), c.data / "defaults.json") << c.name;
        EXPECT_EQ(p.picturesDir(), c.pictures) << c.name;
    }
}

TEST(PathsTest, UserDirsFileIsParsedLikeTheShellReadsIt)
{
    const fs::path home = "/home/u";
    const std::string text = "# comment XDG_DOCUMENTS_DIR=\"/wrong\"\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\r\n"
                             "XDG_PICTURES_DIR=\"/srv/pics\"\n"
                             "XDG_MUSIC_DIR=\"$HOME/\"\n"
                             "XDG_VIDEOS_DIR=unquoted\n"
                             "XDG_TEMPLATES_DIR=\"$HOME/a\"\n"
                             "XDG_TEMPLATES_DIR=\"$HOME/My \\\"Templates\\\"\"\n";
    // A line starting with # is ignored even though it names the key, the trailing CR is dropped,
    // and $HOME is replaced by the given home.
    EXPECT_EQ(Paths::parseUserDirs(text, "DOCUMENTS", home), fs::path("/home/u/Dokumente"));
    EXPECT_EQ(Paths::parseUserDirs(text, "PICTURES", home), fs::path("/srv/pics"));
    // "$HOME/" resolves to the home folder itself.
    EXPECT_EQ(Paths::parseUserDirs(text, "MUSIC", home), home) << "a disabled entry is the home folder";
    // An unquoted value is refused.
    EXPECT_EQ(Paths::parseUserDirs(text, "VIDEOS", home), std::nullopt);
    // When a key appears twice the later line wins, and backslash-escaped quotes become plain
    // quotes.
    EXPECT_EQ(Paths::parseUserDirs(text, "TEMPLATES", home), fs::path("/home/u/My \"Templates\""));
    EXPECT_EQ(Paths::parseUserDirs(text, "DOWNLOAD", home), std::nullopt);
}

TEST(PathsTest, DocumentsComeFromUserDirsAndAppFoldersAreCreated)
{
    TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/deep/Docs\"\n";
    Paths p(environmentFrom({{"HOME", home.string()}}));
    EXPECT_EQ(p.documentsDir(), home / "deep" / "Docs");
    // documentsDir only resolves the path from user-dirs.dirs.
    EXPECT_FALSE(fs::exists(home / "deep")) << "asking for a folder must not create it";

    const fs::path art = p.artImagesFolder();
    EXPECT_EQ(art, home / "deep" / "Docs" / "Quillmere" / "ArtImages");
    // Requesting the art images folder creates it, with "deep", "Docs" and "Quillmere" along the
    // way.
    EXPECT_TRUE(fs::is_directory(art)) << "created with its missing parents";
    EXPECT_EQ(p.appFolder(), home / "deep" / "Docs" / "Quillmere");
}

TEST(PathsTest, WithoutADocumentsFolderTheAppFolderIsTheCurrentFolder)
{
    Paths p(environmentFrom({}));
    // With no HOME and no override the app folder is the current folder ".".
    EXPECT_EQ(p.appFolder(), fs::path("."));
    EXPECT_EQ(p.artImagesFolder(), fs::path(".") / "ArtImages");
    std::error_code ec;
    // The call above created ArtImages in the working folder, so it is removed here.
    fs::remove(fs::path("ArtImages"), ec); // tests run in the build folder; leave it clean
}

TEST(PathsTest, CreationErrorsAreIgnored)
{
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    Paths p(environmentFrom({{"QUILLMERE_DOCUMENTS_DIR", (dir.path() / "file").string()}}));
    // A regular file stands where the documents folder should be, so creation fails, yet the path
    // is still returned and the file is left untouched.
    EXPECT_EQ(p.artImagesFolder(), dir.path() / "file" / "Quillmere" / "ArtImages");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "file"));
}

} // namespace
} // namespace qm
