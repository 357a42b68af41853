#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

Status failure(const std::string& what, const std::filesystem::path& path, int err)
{
    return Status::failure(what + " " + path.string() + ": " + std::strerror(err), err);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int close()
    {
        int rc = 0;
        if (fd_ >= 0)
            rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

constexpr const char* kTempMarker = ".tmp-";

std::string tempPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + kTempMarker; }

// Temp files of ours for `path` whose writer is gone: a writer killed between creating its
// temp file and renaming it leaves one behind. Each names the writer's process
// ("<pid>-XXXXXX"); names from before that carry no process and count as stale once old.
void removeStaleTemps(const std::filesystem::path& dir, const std::filesystem::path& path)
{
    const std::string prefix = tempPrefix(path);
    // The folder may hold thousands of pictures: names are matched in the listing's own
    // buffer, and only candidates become strings.
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
    if (!listing)
        return;
    std::vector<std::filesystem::path> stale;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 || entry->d_name[prefix.size()] == 0)
            continue;
        const std::string rest = entry->d_name + prefix.size();
        const std::filesystem::path file = dir / entry->d_name;
        const size_t dash = rest.find('-');
        if (dash != std::string::npos && dash > 0 && rest.size() - dash - 1 == 6
            && rest.find_first_not_of("0123456789") == dash) {
            const long pid = std::strtol(rest.c_str(), nullptr, 10);
            // Another thread of ours, or a live process, may be writing right now.
            if (pid <= 0 || pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
            stale.push_back(file);
        } else if (rest.size() == 6) {
            struct stat st {};
            if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                && ::time(nullptr) - st.st_mtime > kStaleTempSeconds)
                stale.push_back(file);
        }
    }
    for (const auto& file : stale)
        ::unlink(file.c_str());
}

// Writes every byte, retrying interrupted writes; answers 0 or the errno that stopped it.
int writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += size_t(n);
    }
    return 0;
}

// A device or a pipe cannot be replaced by a file; renaming over one (as root: /dev/null)
// would destroy it for every other program. Such a target is written into instead.
Status writeIntoSpecialFile(const std::filesystem::path& path, std::string_view bytes)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return failure("cannot open", path, errno);
    if (int err = writeAll(fd.get(), bytes))
        return failure("cannot write", path, err);
    return success();
}

} // namespace

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode)
{
    {
        std::error_code statError;
        const auto target = std::filesystem::status(path, statError);
        if (!statError && std::filesystem::exists(target) && !std::filesystem::is_regular_file(target) &&
            !std::filesystem::is_directory(target))
            return writeIntoSpecialFile(path, bytes);
    }
    std::filesystem::path dir = path.parent_path();
    if (dir.empty())
        dir = ".";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return failure("cannot create folder", dir, ec.value());

    std::string tmpl = (dir / (tempPrefix(path) + std::to_string(::getpid()) + "-XXXXXX")).string();
    int raw = ::mkstemp(tmpl.data());
    if (raw < 0)
        return failure("cannot create a temporary file in", dir, errno);
    Fd fd(raw);
    const std::string tmp = tmpl;
    auto abandon = [&](const std::string& what, int err) {
        fd.close();
        ::unlink(tmp.c_str());
        return failure(what, path, err);
    };

    if (::fchmod(fd.get(), mode) != 0)
        return abandon("cannot set the mode of", errno);
    if (int err = writeAll(fd.get(), bytes))
        return abandon("cannot write", err);
    if (::fsync(fd.get()) != 0)
        return abandon("cannot flush", errno);
    if (fd.close() != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return failure("cannot close", path, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return failure("cannot replace", path, err);
    }
    // The rename is durable only once the folder itself is on disk.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0)
        return failure("cannot open folder", dir, errno);
    if (::fsync(dirFd.get()) != 0)
        return failure("cannot flush folder", dir, errno);
    removeStaleTemps(dir, path);
    return success();
}

Result<std::string> readFileBounded(const std::filesystem::path& path, size_t maxBytes)
{
    // Non-blocking so a FIFO put in the file's place can't hang the reader.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        int err = errno;
        return Result<std::string>::failure("cannot open " + path.string() + ": " + std::strerror(err), err);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        int err = errno;
        return Result<std::string>::failure("cannot read " + path.string() + ": " + std::strerror(err), err);
    }
    if (!S_ISREG(st.st_mode))
        return Result<std::string>::failure(path.string() + " is not a regular file", EINVAL);
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            return Result<std::string>::failure("cannot read " + path.string() + ": " + std::strerror(err), err);
        }
        if (n == 0)
            break;
        if (out.size() + size_t(n) > maxBytes)
            return Result<std::string>::failure(path.string() + " is larger than " + std::to_string(maxBytes)
                                                    + " bytes",
                                                EFBIG);
        out.append(buf, size_t(n));
    }
    return out;
}

} // namespace qm
