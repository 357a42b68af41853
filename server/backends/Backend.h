#pragma once
// Where the service's pictures come from: the built-in procedural painter, or a bridge to
// a generation server the user runs. Token checks, the refusal list and size bounds stay
// in front of every backend; a backend only turns checked requests into pictures.

#include "platform/graphics/ImageCodec.h"
#include "server/Painter.h"
#include "server/RgbImage.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <string_view>
#include <variant>

namespace qm::server {

// A request the backend could not serve: the status to answer, a short text for the
// client and words for the log line (never a secret).
struct BackendFailure {
    int status = 502;
    std::string message;
    std::string logNote;
};

template <class T>
using Outcome = std::variant<T, BackendFailure>;

// An uploaded picture whose header was read and bounded before anything was decoded.
struct Upload {
    std::string_view bytes;
    ImageHeader header;
};

struct Generation {
    PaintRequest paint; // prompt, seed, steps, scale, scheduler, size
    std::string negativePrompt;
    double strength = 0.75; // denoising strength (picture to picture)
};

// Outcome of a successful call, with words for the log line (a sampler that fell back).
struct Painted {
    RgbImage image;
    std::string logNote;
};

class Backend {
public:
    virtual ~Backend() = default;
    // "painter" or "sdapi".
    virtual std::string kind() const = 0;
    // Each call may take long; `cancelled` turns true when the client has gone.
    virtual Outcome<Painted> textToImage(const Generation& request, const std::atomic<bool>& cancelled) = 0;
    virtual Outcome<Painted> imageToImage(const Upload& input, const Generation& request,
                                          const std::atomic<bool>& cancelled) = 0;
    virtual Outcome<Painted> enhance(const Upload& picture, double factor, const std::atomic<bool>& cancelled) = 0;
    virtual Outcome<Painted> restoreFace(const Upload& picture, const std::atomic<bool>& cancelled) = 0;
    virtual Outcome<Painted> removeObject(const Upload& picture, const Upload& mask,
                                          const std::atomic<bool>& cancelled) = 0;
    // What GET /status shows: {"kind", "reachable", "models", ...}.
    virtual nlohmann::json status(const std::atomic<bool>& cancelled) = 0;
};

} // namespace qm::server
