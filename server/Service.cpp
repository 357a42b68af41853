#include "server/Service.h"

#include "server/Codec.h"
#include "server/ImageOps.h"
#include "server/Painter.h"
#include "server/TokenVerifier.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <mutex>
#include <optional>
#include <ostream>

namespace qm::server {
namespace {

using json = nlohmann::json;

thread_local std::chrono::steady_clock::time_point requestStart;

double systemNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void fail(httplib::Response& res, int status, const std::string& message)
{
    res.status = status;
    res.set_content(json{{"error", message}}.dump(), "application/json");
}

// A request failure: the status to answer and a short reason.
struct Rejection {
    int status;
    std::string message;
};

template <class T>
using Checked = std::variant<T, Rejection>;

std::optional<std::string> part(const httplib::Request& req, const char* name)
{
    if (!req.has_file(name))
        return std::nullopt;
    return req.get_file_value(name).content;
}

// A whole or real number field within [lo, hi]; reals round to the nearest whole.
std::optional<Rejection> readSide(const json& data, const char* key, int& out)
{
    auto it = data.find(key);
    if (it == data.end())
        return std::nullopt; // keeps the default
    if (!it->is_number())
        return Rejection{400, std::string(key) + " must be a number"};
    double v = it->get<double>();
    if (!std::isfinite(v) || std::lround(v) < kMinSide || std::lround(v) > kMaxSide)
        return Rejection{400, std::string(key) + " must be between 64 and 2048"};
    out = int(std::lround(v));
    return std::nullopt;
}

Checked<PaintRequest> paintRequest(const json& data)
{
    PaintRequest r;
    auto prompt = data.find("prompt");
    if (prompt == data.end() || !prompt->is_string())
        return Rejection{400, "prompt must be text"};
    r.prompt = prompt->get<std::string>();

    if (auto it = data.find("num_inference_steps"); it != data.end()) {
        if (!it->is_number_integer())
            return Rejection{400, "num_inference_steps must be a whole number"};
        int64_t steps = it->get<int64_t>();
        if (steps < 1 || steps > kMaxSteps)
            return Rejection{400, "num_inference_steps must be between 1 and 150"};
        r.steps = int(steps);
    }
    if (auto it = data.find("seed"); it != data.end()) {
        if (it->is_number_integer())
            r.seed = it->get<int64_t>();
        else if (it->is_number_float() && std::isfinite(it->get<double>()) && std::fabs(it->get<double>()) < 9e18)
            r.seed = int64_t(it->get<double>());
        else
            return Rejection{400, "seed must be a number"};
    }
    if (auto it = data.find("scale"); it != data.end()) {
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
    return r;
}

} // namespace

struct Service::Impl {
    ServiceConfig config;
    httplib::Server server;
    FaceRestorer faces;
    int port = 0;
    // stop() may come before run() has started listening; these close that gap.
    std::mutex runMutex;
    bool stopping = false;
    std::atomic<bool> running{false};

    explicit Impl(ServiceConfig c) : config(std::move(c)), faces(config.faceCascade) {}

    double now() const { return config.now ? config.now() : systemNow(); }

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

    // Token check for the generation endpoints: claims must equal the "data" part.
    std::optional<Rejection> authorizeGeneration(const httplib::Request& req, json& data)
    {
        auto claims = verifyToken(bearerToken(req.get_header_value("Authorization")), config.generationKey, now());
        if (!claims)
            return Rejection{401, claims.error().message};
        auto text = part(req, "data");
        if (!text)
            return Rejection{400, "missing part \"data\""};
        data = json::parse(*text, nullptr, false);
        if (data.is_discarded() || !data.is_object())
            return Rejection{400, "\"data\" is not a JSON object"};
        if (!strictlyEqual(*claims, data))
            return Rejection{401, "token claims differ from the request"};
        return std::nullopt;
    }

    std::optional<Rejection> authorizeTool(const httplib::Request& req)
    {
        auto claims = verifyToken(bearerToken(req.get_header_value("Authorization")), config.toolKey, now());
        if (!claims)
            return Rejection{401, claims.error().message};
        auto jti = claims->find("jti");
        if (jti == claims->end() || !jti->is_string() || *jti != "jwt_nonce")
            return Rejection{401, "token lacks its nonce"};
        return std::nullopt;
    }

    Checked<RgbImage> picturePart(const httplib::Request& req, const char* name)
    {
        auto bytes = part(req, name);
        if (!bytes)
            return Rejection{400, std::string("missing part \"") + name + "\""};
        auto image = decodePicture(*bytes);
        if (!image)
            return Rejection{400, std::string("\"") + name + "\": " + image.error().message};
        return std::move(*image);
    }

    void answer(httplib::Response& res, const RgbImage& image) { res.set_content(encodeJpeg(image), "image/jpeg"); }

    void txt2img(const httplib::Request& req, httplib::Response& res)
    {
        json data;
        if (auto bad = authorizeGeneration(req, data))
            return fail(res, bad->status, bad->message);
        auto rq = paintRequest(data);
        if (auto* bad = std::get_if<Rejection>(&rq))
            return fail(res, bad->status, bad->message);
        auto& paintRq = std::get<PaintRequest>(rq);
        if (config.refusals.refuses(paintRq.prompt))
            return fail(res, 403, "the prompt was refused");
        answer(res, paint(paintRq));
    }

    void img2img(const httplib::Request& req, httplib::Response& res)
    {
        json data;
        if (auto bad = authorizeGeneration(req, data))
            return fail(res, bad->status, bad->message);
        auto rq = paintRequest(data);
        if (auto* bad = std::get_if<Rejection>(&rq))
            return fail(res, bad->status, bad->message);
        auto& paintRq = std::get<PaintRequest>(rq);
        double strength = 0.75;
        if (auto it = data.find("strength"); it != data.end()) {
            if (!it->is_number() || !(it->get<double>() >= 0.0 && it->get<double>() <= 1.0))
                return fail(res, 400, "strength must be between 0 and 1");
            strength = it->get<double>();
        }
        auto input = picturePart(req, "img");
        if (auto* bad = std::get_if<Rejection>(&input))
            return fail(res, bad->status, bad->message);
        if (config.refusals.refuses(paintRq.prompt))
            return fail(res, 403, "the prompt was refused");
        const RgbImage& in = std::get<RgbImage>(input);
        // Strength 0 skips painting: the answer is the input at the requested size.
        RgbImage painting = strength > 0.0 ? paint(paintRq) : RgbImage(paintRq.width, paintRq.height);
        answer(res, blendInto(in, painting, strength));
    }

    void enhance(const httplib::Request& req, httplib::Response& res)
    {
        if (auto bad = authorizeTool(req))
            return fail(res, bad->status, bad->message);
        double factor = 4;
        if (auto text = part(req, "outscale")) {
            try {
                size_t used = 0;
                factor = std::stod(*text, &used);
                if (used != text->size() || !(factor >= 1.0 && factor <= 4.0))
                    throw std::invalid_argument("range");
            } catch (const std::exception&) {
                return fail(res, 400, "outscale must be a number from 1 to 4");
            }
        }
        auto input = picturePart(req, "img");
        if (auto* bad = std::get_if<Rejection>(&input))
            return fail(res, bad->status, bad->message);
        answer(res, upscale(std::get<RgbImage>(input), factor));
    }

    void restoreFace(const httplib::Request& req, httplib::Response& res)
    {
        if (auto bad = authorizeTool(req))
            return fail(res, bad->status, bad->message);
        auto input = picturePart(req, "img");
        if (auto* bad = std::get_if<Rejection>(&input))
            return fail(res, bad->status, bad->message);
        answer(res, faces.restore(std::get<RgbImage>(input)));
    }

    void removeObjectEndpoint(const httplib::Request& req, httplib::Response& res)
    {
        if (auto bad = authorizeTool(req))
            return fail(res, bad->status, bad->message);
        auto input = picturePart(req, "img");
        if (auto* bad = std::get_if<Rejection>(&input))
            return fail(res, bad->status, bad->message);
        auto mask = picturePart(req, "mask");
        if (auto* bad = std::get_if<Rejection>(&mask))
            return fail(res, bad->status, bad->message);
        answer(res, removeObject(std::get<RgbImage>(input), std::get<RgbImage>(mask)));
    }

    void install()
    {
        server.set_payload_max_length(kMaxBodyBytes);
        const int threads = std::max(1, config.threads);
        server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };

        auto guarded = [this](void (Impl::*handler)(const httplib::Request&, httplib::Response&)) {
            return [this, handler](const httplib::Request& req, httplib::Response& res) {
                if (!req.is_multipart_form_data())
                    return fail(res, 400, "expected multipart/form-data");
                try {
                    (this->*handler)(req, res);
                } catch (const std::exception&) {
                    // Anything a picture library throws on odd input is the request's fault.
                    fail(res, 400, "the request could not be processed");
                }
            };
        };
        server.Get("/endpoint/quillmere/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(config.generationBase.empty() ? selfAddress() : config.generationBase, "text/plain");
        });
        server.Get("/endpoint/enhance/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(config.toolBase.empty() ? selfAddress() : config.toolBase, "text/plain");
        });
        server.Post("/txt2img", guarded(&Impl::txt2img));
        server.Post("/img2img", guarded(&Impl::img2img));
        server.Post("/enhance_image", guarded(&Impl::enhance));
        server.Post("/restore_face", guarded(&Impl::restoreFace));
        server.Post("/remove_object", guarded(&Impl::removeObjectEndpoint));

        server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            requestStart = std::chrono::steady_clock::now();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty())
                fail(res, res.status,
                     res.status == 413 ? "request too large" : (res.status == 404 ? "not found" : "bad request"));
        });
        if (config.requestLog) {
            server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
                // Requests refused while being read never reach routing and have no start.
                double ms = requestStart == std::chrono::steady_clock::time_point{}
                                ? 0.0
                                : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                            requestStart)
                                      .count();
                requestStart = {};
                // Method and path only: headers carry the token and are never written.
                char line[512];
                std::snprintf(line, sizeof line, "%s %.200s %d %.1fms %zu\n", req.method.c_str(), req.path.c_str(),
                              res.status, ms, res.body.size());
                static std::mutex logMutex;
                std::lock_guard lock(logMutex);
                *config.requestLog << line << std::flush;
            });
        }
    }
};

Service::Service(ServiceConfig config) : impl_(std::make_unique<Impl>(std::move(config))) { impl_->install(); }

Service::~Service() { stop(); }

Result<int> Service::bind()
{
    int port = impl_->config.port == 0 ? impl_->server.bind_to_any_port(impl_->config.host)
                                       : (impl_->server.bind_to_port(impl_->config.host, impl_->config.port)
                                              ? impl_->config.port
                                              : -1);
    if (port <= 0)
        return Error{"cannot listen on " + impl_->config.host + ":" + std::to_string(impl_->config.port)};
    impl_->port = port;
    return port;
}

void Service::run()
{
    {
        std::lock_guard lock(impl_->runMutex);
        if (impl_->stopping)
            return;
        impl_->running = true;
    }
    impl_->server.listen_after_bind();
    impl_->running = false;
}

void Service::stop()
{
    {
        std::lock_guard lock(impl_->runMutex);
        impl_->stopping = true;
    }
    // The listener flags itself running first thing; wait for that so stop() isn't lost.
    while (impl_->running && !impl_->server.is_running())
        std::this_thread::yield();
    impl_->server.stop();
}

int Service::port() const { return impl_->port; }

std::string Service::baseAddress() const { return impl_->selfAddress(); }

} // namespace qm::server
