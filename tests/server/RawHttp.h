#pragma once
// Hand-made HTTP on loopback sockets, for requests no well-behaved client sends, and the
// service run as a child process whose memory can be read from /proc.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qm::server::test {

// A connected loopback socket, closed on destruction.
class RawSocket {
public:
    explicit RawSocket(int port);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Everything, or false when the peer stopped taking it.
    bool send(const std::string& bytes);
    // True when something (data or the peer's close) can be read within `seconds`.
    bool readable(double seconds);
    // True when the server closed the connection within `seconds` (data before the close is kept).
    bool closedWithin(double seconds);
    // One whole response within `seconds` (its body by Content-Length); none on close or time-out.
    struct Response {
        int status = 0;
        std::map<std::string, std::string> headers; // names lower case
        std::string body;
    };
    std::optional<Response> readResponse(double seconds = 30);

private:
    bool fill(double seconds); // reads more into buffer_; false on close or time-out
    int fd_ = -1;
    std::string buffer_;
    bool closed_ = false;
};

// A PNG or GIF header that declares a picture of that size, valid as far as a header reader looks.
std::string pngHeaderDeclaring(uint32_t width, uint32_t height);
std::string gifDeclaring(uint16_t width, uint16_t height);

// A multipart/form-data body of (name, filename, content) parts with the boundary "qmBoundary".
std::string formBody(const std::vector<std::vector<std::string>>& parts);
inline constexpr const char* kFormType = "multipart/form-data; boundary=qmBoundary";

// Under AddressSanitizer a process's resident memory includes shadow memory and the
// allocator's quarantine, so memory bounds are checked in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentMemoryIsMeaningful = false;
#else
inline constexpr bool kResidentMemoryIsMeaningful = true;
#endif

// quillmere-service from the build folder, with the test keys and extra environment.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::map<std::string, std::string>& environment = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    static std::filesystem::path binary(); // empty when the build folder is unknown
    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Peak resident memory so far (VmHWM), in bytes.
    uint64_t peakResidentBytes() const;
    // What the service wrote to stderr so far.
    std::string log() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path logFile_;
};

} // namespace qm::server::test
