/*
 * Tests the desktop photo library, which saves picture copies into a folder. Authorization tries
 * to make and write the folder. addImageFile copies a JPEG source under a name built from the
 * injected save time, and both calls answer through the main loop. The fixture forces TZ to UTC
 * for each test and restores the previous value afterwards, so names from baseName are
 * predictable.
 */
#include "platform/window/PhotoLibrary.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qm::test {
namespace {
namespace fs = std::filesystem;

// Shared source bytes. Tests append a letter to tell copies apart, and the refusal cases use other
// content to be rejected as not a JPEG.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "pretend picture bytes" + std::string("\xFF\xD9", 2);
constexpr std::time_t kSavedAt = 1704164645; // 2024-01-02 03:04:05 UTC

class PhotoLibraryTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        // tzset makes the C library reread TZ; without it, local-time conversion could keep the
        // previous zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // A TZ that was unset before is removed again rather than set to an empty value.
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        VirtualClockTest::TearDown();
    }

    PhotoAuthorization authorize(PhotoLibrary& library)
    {
        std::optional<PhotoAuthorization> status;
        library.requestAddAuthorization([&](PhotoAuthorization s) { status = s; });
        EXPECT_TRUE(loop().runUntil([&] { return status.has_value(); }, 10));
        return status.value_or(PhotoAuthorization::denied);
    }

    std::pair<bool, std::optional<Error>> add(PhotoLibrary& library, const fs::path& file)
    {
        std::optional<std::pair<bool, std::optional<Error>>> result;
        library.addImageFile(file, [&](bool ok, std::optional<Error> error) { result.emplace(ok, std::move(error)); });
        // addImageFile must not answer inside the call; the result appears only once the loop
        // runs.
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(loop().runUntil([&] { return result.has_value(); }, 10));
        // On a timeout this returns false with no error, so callers' checks on ok fail.
        return result.value_or(std::make_pair(false, std::nullopt));
    }

    fs::path source(const std::string& name, const std::string& bytes = kJpeg)
    {
        fs::path p = tools.work() / name;
        writeFile(p, bytes);
        return p;
    }

    FakeTools tools;
    // Not created here; each test decides whether and how the folder exists.
    fs::path folder = tools.work() / "Pictures" / "Quillmere";

private:
    std::optional<std::string> savedTz_;
};

TEST_F(PhotoLibraryTest, AuthorizedWhenTheFolderCanBeMadeAndWritten)
{
    DesktopPhotoLibrary library(folder);
    EXPECT_EQ(authorize(library), PhotoAuthorization::authorized);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder)) << "the write probe leaves nothing behind";
}

TEST_F(PhotoLibraryTest, DeniedWhenTheFolderCannotBeCreatedOrThereIsNone)
{
    // A regular file where the folder should be: fails even for root.
    fs::create_directories(folder.parent_path());
    writeFile(folder, "in the way");
    DesktopPhotoLibrary blocked(folder);
    EXPECT_EQ(authorize(blocked), PhotoAuthorization::denied);

    DesktopPhotoLibrary nowhere(std::nullopt);
    EXPECT_EQ(authorize(nowhere), PhotoAuthorization::denied);
    // Where to send the user to mend it.
    EXPECT_EQ(blocked.location(), folder);
    EXPECT_EQ(nowhere.location(), std::nullopt);

    // Adding to a library whose folder cannot exist fails with an error.
    auto [ok, error] = add(blocked, source("a.jpeg"));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.has_value());
    // The failed add leaves the blocking file's bytes untouched.
    EXPECT_EQ(readFile(folder), "in the way");
}

TEST_F(PhotoLibraryTest, SavesCopiesUnderTimeStampedNamesThatNeverReplaceAFile)
{
    // The clock is fixed, so every save in this test gets the same base name and only the numeric
    // suffix changes.
    DesktopPhotoLibrary library(folder, [] { return kSavedAt; });
    fs::create_directories(folder);
    // A file someone else put there first keeps its bytes.
    writeFile(folder / "Quillmere-20240102-030405-1.jpeg", "not ours");

    fs::path first = source("Sample0.jpeg", kJpeg + "A");
    fs::path second = source("Sample1.jpeg", kJpeg + "B");
    fs::path third = source("Sample2.jpeg", kJpeg + "C");
    for (const auto& file : {first, second, third}) {
        auto [ok, error] = add(library, file);
        EXPECT_TRUE(ok) << (error ? error->message : "");
    }
    // Worked sequence: A takes the bare name. B finds -1 already taken by the foreign file and
    // lands at -2. C moves on to -3.
    EXPECT_EQ(readFile(folder / "Quillmere-20240102-030405.jpeg"), kJpeg + "A");
    EXPECT_EQ(readFile(folder / "Quillmere-20240102-030405-1.jpeg"), "not ours");
    EXPECT_EQ(readFile(folder / "Quillmere-20240102-030405-2.jpeg"), kJpeg + "B");
    EXPECT_EQ(readFile(folder / "Quillmere-20240102-030405-3.jpeg"), kJpeg + "C");
    EXPECT_TRUE(fs::exists(first)) << "the source stays where it was";
}

TEST_F(PhotoLibraryTest, RefusesSourcesThatAreNotRegularJpegFiles)
{
    DesktopPhotoLibrary library(folder, [] { return kSavedAt; });
    fs::path secret = source("secret.jpeg");
    fs::path link = tools.work() / "link.jpeg";
    fs::create_symlink(secret, link);
    fs::create_directories(tools.work() / "dir.jpeg");

    struct Case {
        const char* name;
        fs::path file;
    };
    // A link is refused even though its target holds valid JPEG bytes. An empty file is refused
    // along with the missing file, the folder and the text file.
    const Case cases[] = {
        {"symbolic link", link},
        {"missing file", tools.work() / "missing.jpeg"},
        {"folder", tools.work() / "dir.jpeg"},
        {"not a JPEG", source("text.jpeg", "hello, world")},
        {"empty file", source("empty.jpeg", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [ok, error] = add(library, c.file);
        EXPECT_FALSE(ok);
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->message.empty());
    }
    // No refused case may leave a copy behind; the folder may not even have been created.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
}

TEST_F(PhotoLibraryTest, NamesUseLocalDateAndTime)
{
    EXPECT_EQ(DesktopPhotoLibrary::baseName(kSavedAt), "Quillmere-20240102-030405");
    setenv("TZ", "UTC-2", 1); // two hours east
    tzset();
    // Same instant, two hours ahead: 03:04:05 becomes 05:04:05 in the name.
    EXPECT_EQ(DesktopPhotoLibrary::baseName(kSavedAt), "Quillmere-20240102-050405");
}

TEST_F(PhotoLibraryTest, DefaultFolderIsInsideThePicturesFolder)
{
    // The default is the pictures folder from the environment plus the app's subfolder; with no
    // pictures folder known, there is no default.
    Paths paths(environmentFrom({{"QUILLMERE_PICTURES_DIR", "/home/u/Bilder"}}));
    EXPECT_EQ(DesktopPhotoLibrary::defaultFolder(paths), fs::path("/home/u/Bilder/Quillmere"));
    EXPECT_EQ(DesktopPhotoLibrary::defaultFolder(Paths(environmentFrom({}))), std::nullopt);
}

} // namespace
} // namespace qm::test
