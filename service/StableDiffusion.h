#pragma once
// The image service client: finds the generation and tool hosts through the discovery
// addresses (retrying every second on the main loop), signs every request with a
// short-lived HS256 token and sends the generation and edit-tool requests.

#include "platform/foundation/InfoDictionary.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Picture.h"
#include "platform/net/HttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class Timer;

// Where the client finds its hosts and with what it signs.
struct ServiceConfig {
    std::string discoveryBase; // "<scheme>://<host>[:port]"; the discovery paths are appended
    std::string generationKey;
    std::string toolKey;

    static ServiceConfig fromSettings(const Settings& settings);
    std::string generationDiscoveryUrl() const;
    std::string toolDiscoveryUrl() const;
};

class StableDiffusion {
public:
    // (picture, 200) on success, (none, status) for any other status, (none, 200) when no
    // answer came or it was not a picture.
    using GenerationCompletion = std::function<void(std::optional<Picture>, int status)>;
    // (picture, none), (none, error) when the exchange failed, (none, none) when the body
    // is not a picture. The status plays no part.
    using ToolCompletion = std::function<void(std::optional<Picture>, std::optional<Error>)>;

    static constexpr size_t kMaxDiscoveryBody = 4096;
    static constexpr size_t kKnownHostLength = 10;
    static constexpr double kRetryInterval = 1.0;
    static constexpr double kJpegSide = 512;
    // What a generation request answers, without sending anything, when its payload has
    // no JSON form (a text that is not UTF-8): no "data" part, no signable claims.
    static constexpr int kUnsendableStatus = 400;

    // The installation's client (settings file and environment), created on first use.
    static StableDiffusion& shared();

    explicit StableDiffusion(ServiceConfig config, HttpClient& http = HttpClient::shared());
    ~StableDiffusion();
    StableDiffusion(const StableDiffusion&) = delete;
    StableDiffusion& operator=(const StableDiffusion&) = delete;

    std::string hostURL;
    std::string secret;     // signs generation requests
    std::string enhanceKey; // signs tool requests
    std::string enhanceHostURL;
    std::weak_ptr<HttpTask> req; // the latest generation request
    bool didLoad = false;

    // Asks both discovery addresses again; the first call also starts the retry timer.
    void discoverHosts();
    // Points the client at another service (the embedded one, once it listens): new keys,
    // new discovery addresses, hosts forgotten until the retry timer finds them again.
    void setConfig(ServiceConfig config);
    static bool isKnownHost(std::string_view host) { return host.size() >= kKnownHostLength; }
    bool hostsKnown() const { return isKnownHost(hostURL) && isKnownHost(enhanceHostURL); }
    // What a discovery answer stores: the body, with "https://" in front unless it
    // mentions "http"; "https://" alone when that is no usable http(s) address.
    static std::string hostFromAnswer(const HttpResponse& response);

    // header.claims.mac, each in standard Base64 with padding; the key's own bytes are
    // the HMAC key.
    static std::string makeToken(const InfoDictionary& claims, std::string_view key);
    // iat = now - 1, exp = now + 60, jti = "jwt_nonce".
    static InfoDictionary toolClaims();

    // A payload without a JSON form is refused before anything is sent: the completion
    // gets (none, kUnsendableStatus) on the main queue.
    void textToImage(InfoDictionary payload, GenerationCompletion completion);
    void imageToImage(const Picture& input, InfoDictionary payload, GenerationCompletion completion);
    // Ends the latest generation request when it still runs; its completion gets (none, 200).
    void cancel();

    void enhanceImage(const Picture& picture, ToolCompletion completion);
    void restoreFace(const Picture& picture, ToolCompletion completion);
    void removeObject(const Picture& picture, const Picture& mask, ToolCompletion completion);

    // The picture-to-picture request's size: fits 512 x 512 with the aspect ratio kept.
    static Size fittedSize(Size size);

private:
    void fetchHost(const std::string& url, bool generation);
    void sendGeneration(const std::string& path, std::vector<HttpPart> parts, const InfoDictionary& claims,
                        GenerationCompletion completion);
    void sendTool(const std::string& path, std::vector<HttpPart> parts, ToolCompletion completion);
    std::vector<HttpHeader> headers(const std::string& token) const;
    static void refuseUnsendable(GenerationCompletion completion);

    ServiceConfig config_;
    HttpClient& http_;
    std::shared_ptr<Timer> timer_;
    uint64_t configVersion_ = 0;
    // Answers that arrive after this client is gone find the token expired.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace qm
