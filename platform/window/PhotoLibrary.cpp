/*
 * Saves JPEG copies into one folder under names taken from the wall clock. File work runs on a
 * worker thread and the answer arrives on the main queue. Authorization is a real check that the
 * folder accepts new files. The fake counts requests, records files and answers from its public
 * fields, also through the main queue.
 */
#include "platform/window/PhotoLibrary.h"

#include "platform/foundation/RunLoop.h"
#include "platform/window/ProcessLauncher.h"
#include "platform/window/SafeCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qm {
namespace fs = std::filesystem;

namespace {

// The folder exists (or can be made) and a file can really be created in it: permission
// bits alone say nothing for root or on a read-only mount.
bool folderAcceptsFiles(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return false;
    // O_TMPFILE makes an unnamed file that vanishes on close, so a successful probe leaves nothing
    // behind.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only these errors mean O_TMPFILE itself is not supported; any other, such as EACCES or
    // EROFS, means the folder refuses files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    // File systems without O_TMPFILE: a named probe.
    auto probe = writeUniqueFile(folder, ".quillmere-probe", "", "");
    if (!probe.ok())
        return false;
    ::unlink(probe->c_str());
    return true;
}

} // namespace

DesktopPhotoLibrary::DesktopPhotoLibrary(std::optional<fs::path> folder, WallClock now)
    : folder_(std::move(folder)), now_(now ? std::move(now) : WallClock([] { return std::time(nullptr); }))
{
}

std::optional<fs::path> DesktopPhotoLibrary::defaultFolder(const Paths& paths)
{
    if (auto pictures = paths.picturesDir())
        return *pictures / "Quillmere";
    return std::nullopt;
}

std::string DesktopPhotoLibrary::baseName(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // The stamp needs 15 characters plus the NUL, well within 32.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string("Quillmere-") + text;
}

void DesktopPhotoLibrary::requestAddAuthorization(AuthorizationCompletion completion)
{
    // Copied, so the worker never touches this object, which may be gone before it runs.
    auto folder = folder_;
    runOffMainThread<PhotoAuthorization>(
        [folder] {
            return folder && folderAcceptsFiles(*folder) ? PhotoAuthorization::authorized : PhotoAuthorization::denied;
        },
        std::move(completion));
}

void DesktopPhotoLibrary::addImageFile(const fs::path& file, AddCompletion completion)
{
    auto folder = folder_;
    // The name is taken when the call is made, on the calling thread, not when the worker runs.
    std::string name = baseName(now_());
    runOffMainThread<Result<fs::path>>(
        [folder, file, name]() -> Result<fs::path> {
            if (!folder)
                return Result<fs::path>::failure("there is no Pictures folder", ENOENT);
            // Reads at most kMaxCopyBytes and passes a three-byte expected prefix; a failure is
            // returned unchanged.
            auto bytes = readRegularFile(file, kMaxCopyBytes, std::string_view("\xFF\xD8\xFF", 3));
            if (!bytes.ok())
                return bytes.error();
            std::error_code ec;
            fs::create_directories(*folder, ec);
            // Two saves in the same second share a base name; writeUniqueFile keeps the second
            // from replacing the first.
            return writeUniqueFile(*folder, name, ".jpeg", *bytes);
        },
        [completion = std::move(completion)](Result<fs::path> saved) {
            // The saved path is dropped; the caller learns only success or the error.
            if (saved.ok())
                completion(true, std::nullopt);
            else
                completion(false, saved.error());
        });
}

void FakePhotoLibrary::requestAddAuthorization(AuthorizationCompletion completion)
{
    ++authorizationRequests;
    // The answer is copied now, so changing `authorization` later does not affect this request.
    RunLoop::main().async([completion = std::move(completion), answer = authorization] { completion(answer); });
}

void FakePhotoLibrary::addImageFile(const fs::path& file, AddCompletion completion)
{
    // Recorded even when `addSucceeds` is false.
    added.push_back(file);
    bool ok = addSucceeds;
    RunLoop::main().async([completion = std::move(completion), ok] {
        if (ok)
            completion(true, std::nullopt);
        else
            completion(false, Error{"the photo library refused the picture", EIO});
    });
}

} // namespace qm
