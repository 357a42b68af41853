#pragma once
// The local image service over HTTP: host discovery, the generation endpoints
// (/txt2img, /img2img), the tool endpoints (/enhance_image, /restore_face,
// /remove_object), each behind its signed token, and a status page for this machine.

#include "platform/foundation/Result.h"
#include "server/RefusalList.h"
#include "server/http/HttpServer.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace qm::server {

class Backend;

inline constexpr size_t kMaxBodyBytes = 32 * 1024 * 1024;
inline constexpr int kMinSide = 64;
inline constexpr int kMaxSide = 2048;
inline constexpr int kMaxSteps = 150;
// Uploaded pictures, by the side the endpoint needs at most: the app sends tools at most
// 4096 a side and fix face at most 512; the bound leaves the command line room.
inline constexpr int kMaxUploadSide = 4096;
inline constexpr int kMaxFaceUploadSide = 2048;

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
    // Picture tool calls (decode and work) running at once; more wait their turn.
    int heavyConcurrency = 2;
    ServerLimits limits;
    // The picture source; the painter when null.
    std::shared_ptr<Backend> backend;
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

    // The whole request path without a socket: the head's checks, then the request.
    HttpResponse respond(const HttpRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qm::server
