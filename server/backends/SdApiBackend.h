#pragma once
// A bridge to a generation server that speaks the common /sdapi/v1 HTTP API (the WebUI
// family): our requests become theirs, their base64 PNG answers become our pictures.
// Every failure of the other server is a 502; nothing waits longer than the time-out.

#include "platform/foundation/Result.h"
#include "server/backends/Backend.h"

#include <mutex>
#include <string>
#include <vector>

namespace qm::server {

struct SdApiSettings {
    std::string base;    // "http://127.0.0.1:7860", no path needed
    std::string auth;    // "user:password" for basic auth, a secret; empty for none
    double timeout = 300; // seconds, from connect to the last byte
    std::string upscaler = "R-ESRGAN 4x+";
    std::string face = "codeformer"; // or "gfpgan"
};

// Plain http only to loopback and private addresses given as such (10/8, 172.16/12,
// 192.168/16, fc00::/7, localhost); https anywhere, verified. No credentials in the address.
Status checkBackendAddress(const std::string& base);

// Our scheduler name to one of the server's samplers: case and punctuation do not count,
// a "k_" prefix is dropped, and a name that starts theirs matches it ("dpm++" -> "DPM++ 2M").
// Empty when none matches.
std::string matchSampler(const std::string& ours, const std::vector<std::vector<std::string>>& samplers);

class SdApiBackend final : public Backend {
public:
    // Checks the address; the settings' auth is never part of an error.
    static Result<std::unique_ptr<SdApiBackend>> create(SdApiSettings settings);

    std::string kind() const override { return "sdapi"; }
    Outcome<Painted> textToImage(const Generation& request, const std::atomic<bool>& cancelled) override;
    Outcome<Painted> imageToImage(const Upload& input, const Generation& request,
                                  const std::atomic<bool>& cancelled) override;
    Outcome<Painted> enhance(const Upload& picture, double factor, const std::atomic<bool>& cancelled) override;
    Outcome<Painted> restoreFace(const Upload& picture, const std::atomic<bool>& cancelled) override;
    Outcome<Painted> removeObject(const Upload& picture, const Upload& mask,
                                  const std::atomic<bool>& cancelled) override;
    nlohmann::json status(const std::atomic<bool>& cancelled) override;

    struct Exchange; // one HTTP call to the other server

private:
    explicit SdApiBackend(SdApiSettings settings) : settings_(std::move(settings)) {}

    Outcome<nlohmann::json> call(const char* method, const std::string& path, const nlohmann::json* body,
                                 const std::atomic<bool>& cancelled, double timeout) const;
    Outcome<Painted> generate(const char* path, nlohmann::json body, const Generation& request,
                              const std::atomic<bool>& cancelled);
    Outcome<Painted> extras(const Upload& picture, nlohmann::json body, const std::atomic<bool>& cancelled);
    // The sampler for our scheduler, and a log note when it fell back to the server's default.
    std::string sampler(const std::string& scheduler, const std::atomic<bool>& cancelled, std::string& note);

    SdApiSettings settings_;
    std::mutex samplersMutex_;
    std::vector<std::vector<std::string>> samplers_; // names, then aliases
    bool samplersKnown_ = false;
};

} // namespace qm::server
