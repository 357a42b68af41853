#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode)
{
    std::filesystem::path dir = path.parent_path();
    if (dir.empty())
        dir = ".";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return failure("cannot create folder", dir, ec.value());

    std::string tmpl = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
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
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon("cannot write", errno);
        }
        done += size_t(n);
    }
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
