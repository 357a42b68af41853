#pragma once
// The local image service over HTTP: host discovery, the generation endpoints
// (/txt2img, /img2img) and the tool endpoints (/enhance_image, /restore_face,
// /remove_object), each behind its signed token.

#include "platform/foundation/Result.h"
#include "server/RefusalList.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace qm::server {

inline constexpr size_t kMaxBodyBytes = 32 * 1024 * 1024;
inline constexpr int kMinSide = 64;
inline constexpr int kMaxSide = 2048;
inline constexpr int kMaxSteps = 150;

struct ServiceConfig {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string generationKey;
    std::string toolKey;
    // What discovery answers; empty means this service itself.
    std::string generationBase;
    std::string toolBase;
    RefusalList refusals;
    std::string faceCascade;
    int threads = 8;
    // One line per request goes here; none when null.
    std::ostream* requestLog = nullptr;
    // Seconds since 1970, for token times; the system clock when empty.
    std::function<double()> now;
};

class Service {
public:
    explicit Service(ServiceConfig config);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds the listening socket and answers the port.
    Result<int> bind();
    // Serves until stop(); call after bind().
    void run();
    // Safe from any thread and from a signal-watching thread.
    void stop();

    int port() const;
    // "http://host:port" of this service.
    std::string baseAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qm::server
