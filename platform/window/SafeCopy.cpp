/*
 * Reads a source file through one descriptor and writes copies of it, either under a fresh name or
 * atomically over a chosen destination. readRegularFile opens without following a final symbolic
 * link, checks the opened file's type and size, reads it whole, and checks its leading bytes.
 * copyReplacing feeds those bytes to writeFileAtomically. writeUniqueFile claims a name that did
 * not exist, writes and fsyncs through writeAll, and removes the file again when writing fails.
 */
#include "platform/window/SafeCopy.h"

#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace fs = std::filesystem;

namespace {

// Joins the caller's phrase with the system's text for the errno value and keeps that value as the
// error code.
Error errnoError(const std::string& what, int code)
{
    return Error{what + ": " + std::strerror(code), code};
}

// write may accept fewer bytes than asked, so it loops until every byte is taken; EINTR retries,
// and fsync makes success mean the bytes reached storage.
Status writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 with bytes still left would loop forever, so it fails with EIO; a negative
        // return reports errno.
        if (n <= 0)
            return Status(errnoError("cannot write", n < 0 ? errno : EIO));
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return Status(errnoError("cannot write", errno));
    return success();
}

// Bounds the names tried to stem, stem-1, up to stem-9999.
constexpr int kMaxUniqueAttempts = 10000;

} // namespace

Result<std::string> readRegularFile(const fs::path& source, size_t maxBytes, std::string_view requiredPrefix)
{
    // O_NOFOLLOW fails the open when the last component is a symbolic link; O_NONBLOCK keeps
    // opening a FIFO from blocking before the regular-file check below rejects it.
    int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errnoError("cannot open " + source.filename().string(), errno);
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // fstat on the open descriptor, so the type and size checks apply to the very file being read,
    // whatever the path points to later.
    if (::fstat(fd, &st) != 0)
        return errnoError("cannot read " + source.filename().string(), errno);
    if (!S_ISREG(st.st_mode))
        return Result<std::string>::failure(source.filename().string() + " is not a regular file", EINVAL);
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return Result<std::string>::failure(source.filename().string() + " is too large", EFBIG);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errnoError("cannot read " + source.filename().string(), errno);
        if (n == 0)
            break;
        // The file can grow after fstat, so the bound is checked again on every chunk.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) // grew while we read
            return Result<std::string>::failure(source.filename().string() + " is too large", EFBIG);
        bytes.append(buffer, static_cast<size_t>(n));
    }
    // An empty prefix always passes, since comparing zero characters matches.
    if (bytes.size() < requiredPrefix.size() || bytes.compare(0, requiredPrefix.size(), requiredPrefix) != 0)
        return Result<std::string>::failure(source.filename().string() + " is not in the expected format", EINVAL);
    return bytes;
}

Result<fs::path> writeUniqueFile(const fs::path& folder, const std::string& stem, const std::string& ext,
                                 std::string_view bytes)
{
    // With stem "Photo" and ext ".jpg", n = 0 tries "Photo.jpg" and n = 3 tries "Photo-3.jpg".
    for (int n = 0; n < kMaxUniqueAttempts; ++n) {
        fs::path candidate = folder / (stem + (n == 0 ? std::string() : "-" + std::to_string(n)) + ext);
        // O_CREAT with O_EXCL creates the file or fails with EEXIST in one step, so no existing
        // file is opened.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name moves on to the next; any other error ends the search at once.
            if (errno == EEXIST)
                continue;
            return errnoError("cannot create " + candidate.filename().string(), errno);
        }
        // The descriptor is closed whatever the write gave; on failure the partly written file is
        // unlinked.
        Status written = writeAll(fd, bytes);
        ::close(fd);
        if (!written.ok()) {
            ::unlink(candidate.c_str());
            return written.error();
        }
        return candidate;
    }
    return Result<fs::path>::failure("no free name for " + stem + ext, EEXIST);
}

Status copyReplacing(const fs::path& source, const fs::path& destination)
{
    auto bytes = readRegularFile(source);
    if (!bytes.ok())
        return bytes.error();
    return writeFileAtomically(destination, *bytes);
}

} // namespace qm
