/*
 * Serves the HTTP routes through an HttpServer whose handler is Impl. admit checks a request's
 * head before the body is read: route, loopback for the status page, a multipart content type and
 * the bearer token. handle routes again, dispatches and maps thrown exceptions to 400. Generation
 * routes require the token's claims to equal the JSON data part, then validate it and apply the
 * refusal list; tool routes check their uploads and hold one of the heavy slots while the backend
 * works. respond drives the same admit and handle path without a socket.
 */
#include "server/Service.h"

#include "server/Codec.h"
#include "server/TokenVerifier.h"
#include "server/backends/Backend.h"
#include "server/backends/PainterBackend.h"
#include "server/http/LogLine.h"
#include "server/http/Multipart.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <ostream>
#include <semaphore>
#include <thread>

namespace qm::server {
namespace {

using json = nlohmann::json;

double systemNow()
{
    using namespace std::chrono;
    // Seconds since the epoch as a double, the clock tokens are checked against when the config
    // gives no clock.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A request failure: the status to answer and a short reason.
struct Rejection {
    int status;
    std::string message;
};

template <class T>
using Checked = std::variant<T, Rejection>;

HttpResponse fail(const Rejection& r) { return HttpResponse::error(r.status, r.message); }

// A whole or real number field within [lo, hi]; reals round to the nearest whole.
std::optional<Rejection> readSide(const json& data, const char* key, int& out)
{
    // A missing key leaves out untouched, so the PaintRequest default stands.
    auto it = data.find(key);
    if (it == data.end())
        return std::nullopt; // keeps the default
    if (!it->is_number())
        return Rejection{400, std::string(key) + " must be a number"};
    double v = it->get<double>();
    // NaN and infinities are refused before rounding; 63.6 rounds to 64, 2048.5 to 2049, and the
    // rounded value is what is checked.
    if (!std::isfinite(v) || std::lround(v) < kMinSide || std::lround(v) > kMaxSide)
        return Rejection{400, std::string(key) + " must be between 64 and 2048"};
    out = int(std::lround(v));
    return std::nullopt;
}

Checked<Generation> generationRequest(const json& data)
{
    Generation g;
    PaintRequest& r = g.paint;
    auto prompt = data.find("prompt");
    // The prompt is the only required field; every other field keeps PaintRequest's default when
    // absent.
    if (prompt == data.end() || !prompt->is_string())
        return Rejection{400, "prompt must be text"};
    r.prompt = prompt->get<std::string>();
    if (auto it = data.find("negative_prompt"); it != data.end()) {
        if (!it->is_string())
            return Rejection{400, "negative_prompt must be text"};
        g.negativePrompt = it->get<std::string>();
    }
    if (auto it = data.find("num_inference_steps"); it != data.end()) {
        // Only a JSON integer passes; a number with a fraction is refused rather than rounded.
        if (!it->is_number_integer())
            return Rejection{400, "num_inference_steps must be a whole number"};
        int64_t steps = it->get<int64_t>();
        if (steps < 1 || steps > kMaxSteps)
            return Rejection{400, "num_inference_steps must be between 1 and 150"};
        r.steps = int(steps);
    }
    if (auto it = data.find("seed"); it != data.end()) {
        // A real seed must be finite and below 9e18 in size so the conversion stays within int64,
        // and it truncates toward zero: 12.9 gives 12, −3.7 gives −3.
        if (it->is_number_integer())
            r.seed = it->get<int64_t>();
        else if (it->is_number_float() && std::isfinite(it->get<double>()) && std::fabs(it->get<double>()) < 9e18)
            r.seed = int64_t(it->get<double>());
        else
            return Rejection{400, "seed must be a number"};
    }
    if (auto it = data.find("scale"); it != data.end()) {
        // Any finite scale is kept; no range applies here.
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Rejection{400, "scale must be a number"};
        r.scale = it->get<double>();
    }
    if (auto it = data.find("scheduler"); it != data.end()) {
        if (!it->is_string())
            return Rejection{400, "scheduler must be text"};
        r.scheduler = it->get<std::string>();
    }
    if (auto bad = readSide(data, "width", r.width))
        return *bad;
    if (auto bad = readSide(data, "height", r.height))
        return *bad;
    return g;
}

enum class Route { none, discoverGeneration, discoverTools, status, txt2img, img2img, enhance, restoreFace, removeObject };

struct RouteInfo {
    const char* path;
    const char* method;
    Route route;
};

// Matching is on exact path text, so a path with a missing trailing slash is unknown; a path may
// appear with several methods.
constexpr RouteInfo kRoutes[] = {
    {"/endpoint/quillmere/", "GET", Route::discoverGeneration},
    {"/endpoint/enhance/", "GET", Route::discoverTools},
    {"/status", "GET", Route::status},
    {"/txt2img", "POST", Route::txt2img},
    {"/img2img", "POST", Route::img2img},
    {"/enhance_image", "POST", Route::enhance},
    {"/restore_face", "POST", Route::restoreFace},
    {"/remove_object", "POST", Route::removeObject},
};

// These decide which key checks the token and which checks admit applies; discovery and status
// routes are neither.
bool isGeneration(Route r) { return r == Route::txt2img || r == Route::img2img; }
bool isTool(Route r) { return r == Route::enhance || r == Route::restoreFace || r == Route::removeObject; }

} // namespace

// Members initialise in declaration order, and backend and server read config, so config must stay
// declared first.
struct Service::Impl final : HttpHandler {
    ServiceConfig config;
    std::shared_ptr<Backend> backend;
    HttpServer server;
    // The count is clamped to 1..64, the semaphore's own maximum: 0 gives 1 slot and 100 gives 64.
    std::counting_semaphore<64> heavySlots;
    int port = 0;
    std::mutex logMutex;

    explicit Impl(ServiceConfig c)
        : config(std::move(c)),
          backend(config.backend ? config.backend : std::make_shared<PainterBackend>(config.faceCascade)),
          server(*this, config.limits, config.threads),
          heavySlots(std::clamp(config.heavyConcurrency, 1, 64))
    {
    }

    double now() const { return config.now ? config.now() : systemNow(); }

    // Wildcard hosts become loopback and IPv6 hosts get brackets: "::" becomes "[::1]". port is 0
    // until bind succeeds.
    std::string selfAddress() const
    {
        std::string host = config.host;
        if (host == "0.0.0.0" || host.empty())
            host = "127.0.0.1";
        else if (host == "::")
            host = "::1";
        if (host.find(':') != std::string::npos)
            host = "[" + host + "]";
        return "http://" + host + ":" + std::to_string(port);
    }

    // The route, or the status that refuses the path and method.
    Checked<Route> route(const HttpRequest& req) const
    {
        // Every entry is checked so a path known under another method answers 405, not 404.
        bool pathKnown = false;
        for (const RouteInfo& r : kRoutes) {
            if (req.path != r.path)
                continue;
            pathKnown = true;
            if (req.method == r.method)
                return r.route;
        }
        return pathKnown ? Rejection{405, "method not allowed"} : Rejection{404, "not found"};
    }

    Result<json> checkToken(const HttpRequest& req, Route r) const
    {
        // Generation and tool routes verify against different keys, and tool tokens must also
        // carry a fixed jti value.
        const std::string& key = isGeneration(r) ? config.generationKey : config.toolKey;
        auto claims = verifyToken(bearerToken(req.header("Authorization")), key, now());
        if (!claims)
            return claims.error();
        if (isTool(r)) {
            auto jti = claims->find("jti");
            if (jti == claims->end() || !jti->is_string() || *jti != "jwt_nonce")
                return Error{"token lacks its nonce"};
        }
        return claims;
    }

    // Everything the head can tell, before a byte of the body is read.
    std::optional<HttpResponse> admit(const HttpRequest& head) override
    {
        auto r = route(head);
        if (auto* bad = std::get_if<Rejection>(&r))
            return fail(*bad);
        Route which = std::get<Route>(r);
        // The status page is refused from other machines before any body is read.
        if (which == Route::status && !head.fromLoopback)
            return HttpResponse::error(403, "the status page answers this machine only");
        // Discovery and status routes need no token and no form.
        if (!isGeneration(which) && !isTool(which))
            return std::nullopt;
        if (formBoundary(head.header("Content-Type")).empty())
            return HttpResponse::error(400, "expected multipart/form-data");
        if (auto claims = checkToken(head, which); !claims)
            return HttpResponse::error(401, claims.error().message);
        return std::nullopt;
    }

    HttpResponse handle(const HttpRequest& req, const std::atomic<bool>& cancelled) override
    {
        auto r = route(req);
        if (auto* bad = std::get_if<Rejection>(&r))
            return fail(*bad);
        try {
            // Exceptions from the backend or picture libraries turn into a 400 answer here instead
            // of leaving the handler.
            return dispatch(std::get<Route>(r), req, cancelled);
        } catch (const std::exception&) {
            // Anything a picture library throws on odd input is the request's fault.
            return HttpResponse::error(400, "the request could not be processed");
        }
    }

    void log(const HttpRequest& req, const HttpResponse& res, double ms) override
    {
        if (!config.requestLog)
            return;
        // The line is formatted outside the lock; only the write and flush are serialised, so
        // lines from concurrent requests never interleave.
        std::string line = logLine(req.method, req.path, res.status, ms, res.body.size(), res.logNote);
        std::lock_guard lock(logMutex);
        *config.requestLog << line << std::flush;
    }

    HttpResponse dispatch(Route which, const HttpRequest& req, const std::atomic<bool>& cancelled)
    {
        switch (which) {
        case Route::discoverGeneration:
            // An empty configured base makes the service name its own address.
            return text(config.generationBase.empty() ? selfAddress() : config.generationBase);
        case Route::discoverTools:
            return text(config.toolBase.empty() ? selfAddress() : config.toolBase);
        case Route::status:
            return statusPage(cancelled);
        default:
            break;
        }
        // The head passed admit() on a socket; respond() and pipelined retries come here too.
        if (auto refusal = admit(req))
            return std::move(*refusal);
        // The boundary is read again from the header; admit has already refused an empty one.
        auto parts = parseForm(req.body, formBoundary(req.header("Content-Type")));
        if (!parts)
            return HttpResponse::error(400, parts.error().message);
        switch (which) {
        case Route::txt2img:
        case Route::img2img:
            return generation(which, req, *parts, cancelled);
        default:
            return tool(which, *parts, cancelled);
        }
    }

    static HttpResponse text(std::string body)
    {
        HttpResponse res;
        res.body = std::move(body);
        return res;
    }

    HttpResponse statusPage(const std::atomic<bool>& cancelled)
    {
        json page = backend->status(cancelled);
        HttpResponse res;
        res.contentType = "application/json";
        // Indented by two, non-ASCII written as is, and invalid UTF-8 replaced instead of
        // throwing.
        res.body = page.dump(2, ' ', false, json::error_handler_t::replace);
        return res;
    }

    // A picture part whose header is read and bounded; nothing is decoded here.
    Checked<Upload> upload(const std::vector<FormPart>& parts, const char* name, int maxSide) const
    {
        const FormPart* part = findPart(parts, name);
        if (!part)
            return Rejection{400, std::string("missing part \"") + name + "\""};
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(part->content.data()), part->content.size());
        auto header = readImageHeader(bytes);
        if (!header) {
            // A header refused for its declared size answers 413; any other unreadable header
            // answers 400.
            if (refusedAsTooLarge(header.error()))
                return Rejection{413, std::string("\"") + name + "\": picture too large"};
            return Rejection{400, std::string("\"") + name + "\": not a picture"};
        }
        // maxSide depends on the route, so the same picture can be accepted by one route and
        // refused by another.
        if (header->width > maxSide || header->height > maxSide)
            return Rejection{413, std::string("\"") + name + "\": at most " + std::to_string(maxSide) +
                                      " pixels a side"};
        return Upload{part->content, *header};
    }

    static HttpResponse answer(Outcome<Painted>&& outcome)
    {
        if (auto* bad = std::get_if<BackendFailure>(&outcome)) {
            HttpResponse res = HttpResponse::error(bad->status, bad->message);
            res.logNote = bad->logNote;
            return res;
        }
        Painted& painted = std::get<Painted>(outcome);
        HttpResponse res;
        res.contentType = "image/jpeg";
        res.body = encodeJpeg(painted.image);
        res.logNote = std::move(painted.logNote);
        // An empty encoding means the backend returned an empty image, which answers 502.
        if (res.body.empty())
            return HttpResponse::error(502, "no picture came back");
        return res;
    }

    HttpResponse generation(Route which, const HttpRequest& req, const std::vector<FormPart>& parts,
                            const std::atomic<bool>& cancelled)
    {
        // The token is checked again here because its claims are compared with the data part,
        // which only the body holds.
        auto claims = checkToken(req, which);
        if (!claims)
            return HttpResponse::error(401, claims.error().message);
        const FormPart* dataPart = findPart(parts, "data");
        if (!dataPart)
            return HttpResponse::error(400, "missing part \"data\"");
        auto data = parseStrictObject(dataPart->content);
        if (!data)
            return HttpResponse::error(400, "\"data\" is not a JSON object");
        // The claims must equal the whole data object, so changing any field of the request breaks
        // the match.
        if (!strictlyEqual(*claims, *data))
            return HttpResponse::error(401, "token claims differ from the request");
        auto rq = generationRequest(*data);
        if (auto* bad = std::get_if<Rejection>(&rq))
            return fail(*bad);
        Generation& g = std::get<Generation>(rq);

        if (which == Route::txt2img) {
            // For txt2img the refusal check comes right after validation; for img2img strength and
            // the upload are checked first, so a bad picture answers 400 or 413 before a refusal's
            // 403.
            if (config.refusals.refuses(g.paint.prompt))
                return HttpResponse::error(403, "the prompt was refused");
            return answer(backend->textToImage(g, cancelled));
        }
        if (auto it = data->find("strength"); it != data->end()) {
            // The negated range test also refuses NaN.
            if (!it->is_number() || !(it->get<double>() >= 0.0 && it->get<double>() <= 1.0))
                return HttpResponse::error(400, "strength must be between 0 and 1");
            g.strength = it->get<double>();
        }
        auto input = upload(parts, "img", kMaxUploadSide);
        if (auto* bad = std::get_if<Rejection>(&input))
            return fail(*bad);
        if (config.refusals.refuses(g.paint.prompt))
            return HttpResponse::error(403, "the prompt was refused");
        return answer(backend->imageToImage(std::get<Upload>(input), g, cancelled));
    }

    HttpResponse tool(Route which, const std::vector<FormPart>& parts, const std::atomic<bool>& cancelled)
    {
        // The factor stays 4 unless an enhance request sends outscale; other tools never read it.
        double factor = 4;
        if (which == Route::enhance) {
            if (const FormPart* text = findPart(parts, "outscale")) {
                try {
                    std::string value(text->content);
                    size_t used = 0;
                    factor = std::stod(value, &used);
                    // The whole text must parse: "2x" stops after one character and is refused, as
                    // is 0.5 or 5; stod's own exceptions land in the same catch.
                    if (used != value.size() || !(factor >= 1.0 && factor <= 4.0))
                        throw std::invalid_argument("range");
                } catch (const std::exception&) {
                    return HttpResponse::error(400, "outscale must be a number from 1 to 4");
                }
            }
        }
        // Face restoration takes a smaller side limit than the other tools.
        auto picture = upload(parts, "img", which == Route::restoreFace ? kMaxFaceUploadSide : kMaxUploadSide);
        if (auto* bad = std::get_if<Rejection>(&picture))
            return fail(*bad);
        std::optional<Upload> mask;
        if (which == Route::removeObject) {
            auto m = upload(parts, "mask", kMaxUploadSide);
            if (auto* bad = std::get_if<Rejection>(&m))
                return fail(*bad);
            mask = std::get<Upload>(m);
        }

        // Decoding and the work itself are what cost memory: a few at a time.
        heavySlots.acquire();
        struct Release {
            std::counting_semaphore<64>& slots;
            // The destructor gives the slot back on every return after acquire, including
            // exceptions thrown by the backend.
            ~Release() { slots.release(); }
        } release{heavySlots};
        // Waiting for a slot can take a while, so a request whose client left meanwhile does no
        // work.
        if (cancelled.load())
            return HttpResponse::error(400, "the client went away");
        const Upload& in = std::get<Upload>(picture);
        switch (which) {
        case Route::enhance:
            return answer(backend->enhance(in, factor, cancelled));
        case Route::restoreFace:
            return answer(backend->restoreFace(in, cancelled));
        default:
            // Only removeObject reaches the default, and it set mask above.
            return answer(backend->removeObject(in, *mask, cancelled));
        }
    }
};

Service::Service(ServiceConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

// Stopping in the destructor ends the server while Impl, its handler, still exists.
Service::~Service() { stop(); }

Result<int> Service::bind()
{
    auto port = impl_->server.bind(impl_->config.host, impl_->config.port);
    if (!port)
        return port.error();
    // The reported port is stored for port() and selfAddress.
    impl_->port = *port;
    return *port;
}

void Service::run() { impl_->server.run(); }

void Service::stop() { impl_->server.stop(); }

int Service::port() const { return impl_->port; }

std::string Service::baseAddress() const { return impl_->selfAddress(); }

HttpResponse Service::respond(const HttpRequest& request)
{
    if (auto refusal = impl_->admit(request))
        return std::move(*refusal);
    // The cancel flag is never set here, so the request always runs to its end; dispatch calls
    // admit again for generation and tool routes.
    std::atomic<bool> cancelled{false};
    return impl_->handle(request, cancelled);
}

} // namespace qm::server
