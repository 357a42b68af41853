/*
 * Builds the configuration from Settings, asks the two discovery addresses for the generation and
 * tool hosts, and turns each request into a signed multipart POST. Discovery answers reach hostURL
 * and enhanceHostURL only while the client is alive and configVersion_ still matches, so setConfig
 * discards answers about the service used before. Generation requests sign their own payload with
 * secret and keep their task in req for cancel; tool requests sign fresh toolClaims with
 * enhanceKey. A request that cannot be built still answers its completion on the main queue, never
 * inside the call.
 */
#include "service/StableDiffusion.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/net/UrlPolicy.h"

#include <algorithm>
#include <span>

namespace qm {
namespace {

// Stored when discovery fails; at 8 characters it is shorter than kKnownHostLength (10), so
// isKnownHost rejects it and the retry timer keeps asking.
constexpr std::string_view kFailedHost = "https://";

std::string trimTrailingSlashes(std::string text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// An empty body and bytes that do not decode both give no picture; the callers pass that on as an
// answer without a picture, not as an error.
std::optional<Picture> pictureFromBody(const std::string& body)
{
    if (body.empty())
        return std::nullopt;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    auto picture = Picture::decode(bytes);
    if (!picture)
        return std::nullopt;
    return *picture;
}

// Quality 100; an empty picture or a failed encode gives nothing, which each caller turns into a
// refusal before anything is sent.
std::optional<std::string> jpeg(const Picture& picture)
{
    if (picture.isEmpty())
        return std::nullopt;
    auto bytes = picture.jpegData(100);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

HttpPart jpegPart(std::string name, std::string fileName, std::string bytes)
{
    return HttpPart{std::move(name), std::move(fileName), std::string("image/jpeg"), std::move(bytes)};
}

// The payload as the "data" part, or nothing when it has no JSON form.
std::optional<HttpPart> dataPart(const InfoDictionary& payload)
{
    // Without a file name or content type the part travels as a plain form field.
    auto json = payload.indented();
    if (!json)
        return std::nullopt;
    return HttpPart{"data", std::nullopt, std::nullopt, std::move(*json)};
}

} // namespace

// --- configuration ---

ServiceConfig ServiceConfig::fromSettings(const Settings& settings)
{
    ServiceConfig config;
    // Missing settings become empty strings; an empty discoveryBase leaves discovery URLs of the
    // bare path, such as "/endpoint/quillmere/".
    config.discoveryBase = settings.discoveryBase().value_or("");
    config.generationKey = settings.generationKey().value_or("");
    config.toolKey = settings.toolKey().value_or("");
    return config;
}

std::string ServiceConfig::generationDiscoveryUrl() const
{
    return trimTrailingSlashes(discoveryBase) + "/endpoint/quillmere/";
}

std::string ServiceConfig::toolDiscoveryUrl() const { return trimTrailingSlashes(discoveryBase) + "/endpoint/enhance/"; }

// --- the client ---

StableDiffusion& StableDiffusion::shared()
{
    // C++ static initialization runs this once, even with concurrent first calls; unreadable
    // settings are logged and default Settings used, so the client exists but is unconfigured.
    static StableDiffusion* client = [] {
        auto settings = Settings::load();
        if (!settings)
            logWarning("settings not readable, the image service is not configured: " + settings.error().message);
        return new StableDiffusion(ServiceConfig::fromSettings(settings ? *settings : Settings()));
    }();
    return *client;
}

// secret and enhanceKey are declared before config_, so they are copied from config before config
// is moved away.
StableDiffusion::StableDiffusion(ServiceConfig config, HttpClient& http)
    : secret(config.generationKey), enhanceKey(config.toolKey), config_(std::move(config)), http_(http)
{
}

StableDiffusion::~StableDiffusion()
{
    // Stops the repeating retry timer; a tick that still arrives finds alive_ gone through its
    // weak copy.
    if (timer_)
        timer_->invalidate();
}

void StableDiffusion::discoverHosts()
{
    // Both hosts are asked on every call; didLoad lets only the first call schedule the timer.
    fetchHost(config_.generationDiscoveryUrl(), true);
    fetchHost(config_.toolDiscoveryUrl(), false);
    if (didLoad)
        return;
    didLoad = true;
    std::weak_ptr<char> alive = alive_;
    // Fires every kRetryInterval (1 s) for the client's life; a tick does nothing while both hosts
    // are known, and reads config_ anew, so after setConfig clears the hosts it asks the new
    // addresses.
    timer_ = RunLoop::main().scheduleTimer(kRetryInterval, true, [this, alive](Timer&) {
        if (!alive.lock() || hostsKnown())
            return;
        fetchHost(config_.generationDiscoveryUrl(), true);
        fetchHost(config_.toolDiscoveryUrl(), false);
    });
}

void StableDiffusion::setConfig(ServiceConfig config)
{
    config_ = std::move(config);
    // Any discovery answer already in flight carries the old version and drops itself in
    // fetchHost's callback.
    ++configVersion_;
    secret = config_.generationKey;
    enhanceKey = config_.toolKey;
    // Cleared hosts fail hostsKnown, so the running timer asks again; setConfig itself sends
    // nothing, and before discoverHosts has run there is no timer.
    hostURL.clear();
    enhanceHostURL.clear();
}

void StableDiffusion::fetchHost(const std::string& url, bool generation)
{
    HttpRequest request;
    request.method = HttpRequest::Method::Get;
    request.url = url;
    request.maxBodyBytes = kMaxDiscoveryBody;
    std::weak_ptr<char> alive = alive_;
    http_.send(std::move(request), [this, alive, generation, version = configVersion_](HttpResponse response) {
        // An answer about the service used before setConfig says nothing about this one.
        if (!alive.lock() || version != configVersion_)
            return;
        (generation ? hostURL : enhanceHostURL) = hostFromAnswer(response);
    });
}

std::string StableDiffusion::hostFromAnswer(const HttpResponse& response)
{
    if (response.error)
        return std::string(kFailedHost);
    const std::string& text = response.body;
    std::string host = text.find("http") != std::string::npos ? text : std::string(kFailedHost) + text;
    // An error page or stray text must not become the host for the whole run: only a
    // usable address counts, anything else keeps the retries going.
    if (!checkRequestUrl(host))
        return std::string(kFailedHost);
    return host;
}

std::vector<HttpHeader> StableDiffusion::headers(const std::string& token) const
{
    return {{"Authorization", "Bearer " + token}, {"Content-type", "multipart/form-data"}};
}

// --- generation ---

Size StableDiffusion::fittedSize(Size size)
{
    // A zero or negative side gives an empty size, which imageToImage answers as no picture
    // without sending.
    if (size.width <= 0 || size.height <= 0)
        return {};
    // The longer side becomes kJpegSide, small inputs enlarged too: 1200 x 900 gives factor
    // 512/1200, so 512 x 384; 256 x 128 gives factor 2, so 512 x 256.
    double factor = std::min(kJpegSide / size.width, kJpegSide / size.height);
    return {size.width * factor, size.height * factor};
}

void StableDiffusion::refuseUnsendable(GenerationCompletion completion)
{
    RunLoop::main().async([completion = std::move(completion)] { completion(std::nullopt, kUnsendableStatus); });
}

void StableDiffusion::textToImage(InfoDictionary payload, GenerationCompletion completion)
{
    // Without its "data" part and with a token over nothing, the request would only
    // waste a generation.
    auto data = dataPart(payload);
    if (!data) {
        refuseUnsendable(std::move(completion));
        return;
    }
    std::vector<HttpPart> parts;
    parts.push_back(std::move(*data));
    sendGeneration("/txt2img", std::move(parts), payload, std::move(completion));
}

void StableDiffusion::imageToImage(const Picture& input, InfoDictionary payload, GenerationCompletion completion)
{
    // Checked before any edits, so a payload without JSON form is refused before the picture is
    // resized or encoded.
    if (!payload.compact()) {
        refuseUnsendable(std::move(completion));
        return;
    }
    // `payload` is our own copy: the caller's dictionary keeps its values.
    if (auto strength = payload.real("strength"))
        payload.setReal("strength", 1 - *strength);
    // strength above is now its complement, so 0.3 from the caller is sent and signed as 0.7.
    Size size = fittedSize(input.size());
    std::optional<std::string> bytes;
    if (!size.isEmpty())
        bytes = jpeg(PartialConvolution::shared().resizeImage(input, size.width, size.height));
    if (!bytes) {
        // Nothing to send; report it as an exchange without a picture.
        RunLoop::main().async([completion = std::move(completion)] { completion(std::nullopt, 200); });
        return;
    }
    // The fitted size goes into the payload, so the data part and the token both carry it.
    payload.setReal("width", size.width);
    payload.setReal("height", size.height);
    std::vector<HttpPart> parts;
    parts.push_back(jpegPart("img", "test.jpeg", std::move(*bytes)));
    if (auto data = dataPart(payload)) // checked above; the new sizes are finite
        parts.push_back(std::move(*data));
    sendGeneration("/img2img", std::move(parts), payload, std::move(completion));
}

void StableDiffusion::sendGeneration(const std::string& path, std::vector<HttpPart> parts,
                                     const InfoDictionary& claims, GenerationCompletion completion)
{
    // The token signs the whole payload as sent, complemented strength and sizes included; secret
    // is read now, so a setConfig made earlier applies.
    std::string token = makeToken(claims, secret);
    // req holds only a weak reference and is replaced each time, so cancel reaches only the newest
    // generation.
    req = http_.postMultipart(hostURL + path, headers(token), std::move(parts),
                              [completion = std::move(completion)](HttpResponse response) {
                                  // A status other than 200 is passed on without reading the body;
                                  // an exchange with no status at all falls through and reports
                                  // 200 with whatever the body decodes to.
                                  if (response.status && *response.status != 200) {
                                      completion(std::nullopt, *response.status);
                                      return;
                                  }
                                  completion(pictureFromBody(response.body), 200);
                              });
}

void StableDiffusion::cancel()
{
    // A finished or released task cannot be locked, and then nothing happens.
    if (auto task = req.lock())
        task->cancel();
}

// --- tools ---

namespace {
// A tool that fails before sending still answers on the main queue, never inside the call.
void failTool(StableDiffusion::ToolCompletion completion, std::string message)
{
    RunLoop::main().async([completion = std::move(completion), message = std::move(message)] {
        completion(std::nullopt, Error{message});
    });
}
} // namespace

void StableDiffusion::enhanceImage(const Picture& picture, ToolCompletion completion)
{
    auto bytes = jpeg(picture);
    if (!bytes) {
        return failTool(std::move(completion), "the picture could not be encoded");
    }
    std::vector<HttpPart> parts;
    parts.push_back(jpegPart("img", "test.jpeg", std::move(*bytes)));
    // outscale goes as a plain text field next to the picture.
    parts.push_back(HttpPart{"outscale", std::nullopt, std::nullopt, "4"});
    sendTool("/enhance_image", std::move(parts), std::move(completion));
}

void StableDiffusion::restoreFace(const Picture& picture, ToolCompletion completion)
{
    auto bytes = jpeg(picture);
    if (!bytes) {
        return failTool(std::move(completion), "the picture could not be encoded");
    }
    std::vector<HttpPart> parts;
    parts.push_back(jpegPart("img", "test.jpeg", std::move(*bytes)));
    sendTool("/restore_face", std::move(parts), std::move(completion));
}

void StableDiffusion::removeObject(const Picture& picture, const Picture& mask, ToolCompletion completion)
{
    // The mask is stretched to the picture, whatever its own aspect ratio.
    Size size = picture.size();
    auto bytes = jpeg(picture);
    std::optional<std::string> maskBytes;
    if (bytes)
        maskBytes = jpeg(PartialConvolution::shared().resizeImage(mask, size.width, size.height));
    if (!bytes || !maskBytes) {
        return failTool(std::move(completion), "the picture or its mask could not be encoded");
    }
    std::vector<HttpPart> parts;
    parts.push_back(jpegPart("img", "image.jpeg", std::move(*bytes)));
    parts.push_back(jpegPart("mask", "mask.jpeg", std::move(*maskBytes)));
    sendTool("/remove_object", std::move(parts), std::move(completion));
}

void StableDiffusion::sendTool(const std::string& path, std::vector<HttpPart> parts, ToolCompletion completion)
{
    // Each tool call signs fresh toolClaims rather than its parts, so the token stays valid for
    // about a minute from sending.
    std::string token = makeToken(toolClaims(), enhanceKey);
    // The task is not kept in req, so cancel never reaches a tool request.
    http_.postMultipart(enhanceHostURL + path, headers(token), std::move(parts),
                        [completion = std::move(completion)](HttpResponse response) {
                            // Only a transport error counts as failure; any status whose body does
                            // not decode reports (none, none).
                            if (response.error) {
                                completion(std::nullopt, response.error);
                                return;
                            }
                            completion(pictureFromBody(response.body), std::nullopt);
                        });
}

} // namespace qm
