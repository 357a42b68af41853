/*
 * Bridges the service to an external generation server that speaks the sdapi JSON endpoints.
 * create checks the configured address and settings, then builds the backend. Each request builds
 * a JSON body, and call() runs it on a fresh curl handle with a size cap, a timeout and
 * cancellation through the progress callback. answerPicture then decodes the returned Base64
 * picture within the service's bounds. The server's sampler list is fetched lazily under a mutex
 * and cached after the first success.
 */
#include "server/backends/SdApiBackend.h"

#include "platform/crypto/Base64.h"
#include "platform/net/UrlPolicy.h"
#include "server/Codec.h"
#include "server/ImageOps.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace qm::server {
namespace {

using json = nlohmann::json;

// Answers carry base64 pictures of at most 4096² PNG; anything longer is not one.
constexpr size_t kMaxAnswerBytes = 96 * 1024 * 1024;

// Each byte is passed to tolower as unsigned char, so bytes above 127 do not give a negative
// argument.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The URL parser answers IPv6 hosts in brackets, so those are stripped before parsing the literal.
bool isPrivateAddress(std::string host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        uint32_t a = ntohl(v4.s_addr);
        return (a >> 24) == 10 || (a >> 20) == ((172u << 4) | 1u) || (a >> 16) == ((192u << 8) | 168u);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return (v6.s6_addr[0] & 0xfe) == 0xfc; // unique local
    return false;
}

// Owns one curl URL handle for the scope; part() answers empty when the part is absent or cannot
// be read, and frees curl's copy itself.
struct CurlUrl {
    CURLU* url = curl_url();
    ~CurlUrl() { curl_url_cleanup(url); }
    std::string part(CURLUPart which) const
    {
        char* value = nullptr;
        if (curl_url_get(url, which, &value, 0) != CURLUE_OK || !value)
            return {};
        std::string out(value);
        curl_free(value);
        return out;
    }
};

// Lower-case letters, digits and "+": what is left of a sampler name when case and
// punctuation do not count.
std::string samplerKey(std::string_view name)
{
    std::string out;
    for (unsigned char c : name)
        if (std::isalnum(c) || c == '+')
            out.push_back(char(std::tolower(c)));
    return out;
}

// The client sees only a generic 502 text; the detail goes to the log note alone.
BackendFailure failure(std::string note) { return BackendFailure{502, "the picture server failed", std::move(note)}; }

} // namespace

// Credentials in the address are refused under either scheme; https is accepted for any host, and
// plain http only for loopback or private hosts.
Status checkBackendAddress(const std::string& base)
{
    CurlUrl parsed;
    if (!parsed.url || curl_url_set(parsed.url, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
        return Status::failure("service.backend is not an address");
    const std::string scheme = lower(parsed.part(CURLUPART_SCHEME));
    const std::string host = parsed.part(CURLUPART_HOST);
    if (!parsed.part(CURLUPART_USER).empty() || !parsed.part(CURLUPART_PASSWORD).empty())
        return Status::failure("service.backend must not hold credentials: set service.backend_auth");
    if (scheme == "https")
        return success();
    if (scheme != "http")
        return Status::failure("service.backend must be an http or https address");
    if (isLoopbackHost(host) || isPrivateAddress(host))
        return success();
    return Status::failure("service.backend: plain http is accepted only for loopback and private addresses");
}

// Example: "k_euler_a" is lowered, loses "k_" and keys to "eulera", which matches a server entry
// named "Euler a". The answer is always the entry's first name, never an alias. Without an exact
// key, the second pass takes the first entry whose main name starts with the key. Empty means no
// match, and the caller then omits the sampler.
std::string matchSampler(const std::string& ours, const std::vector<std::vector<std::string>>& samplers)
{
    std::string want = lower(ours);
    if (want.rfind("k_", 0) == 0)
        want = want.substr(2);
    want = samplerKey(want);
    if (want.empty())
        return {};
    for (const auto& names : samplers)
        for (const std::string& name : names)
            if (samplerKey(name) == want)
                return names.front();
    for (const auto& names : samplers)
        if (!names.empty() && samplerKey(names.front()).rfind(want, 0) == 0)
            return names.front();
    return {};
}

Result<std::unique_ptr<SdApiBackend>> SdApiBackend::create(SdApiSettings settings)
{
    static std::once_flag curlReady;
    // curl's global setup runs once per process, before any handle, and call_once keeps concurrent
    // creates from repeating it.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (auto ok = checkBackendAddress(settings.base); !ok)
        return ok.error();
    // Trailing slashes go so that base plus a path starting with "/" never doubles the slash.
    while (!settings.base.empty() && settings.base.back() == '/')
        settings.base.pop_back();
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(settings.timeout > 0))
        return Error{"service.backend_timeout must be above 0"};
    // Lowered so that "GFPGAN" and "CodeFormer" are accepted too.
    settings.face = lower(settings.face);
    if (settings.face != "codeformer" && settings.face != "gfpgan")
        return Error{"service.backend_face must be codeformer or gfpgan"};
    return std::unique_ptr<SdApiBackend>(new SdApiBackend(std::move(settings)));
}

// --- one exchange ---------------------------------------------------------------------

struct SdApiBackend::Exchange {
    std::string answer;
    bool tooLong = false;
    const std::atomic<bool>* cancelled = nullptr;

    // Returning less than the bytes offered makes curl abort the transfer; tooLong records that
    // the cap, not the network, caused the abort.
    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* e = static_cast<Exchange*>(self);
        size_t n = size * count;
        if (e->answer.size() + n > kMaxAnswerBytes) {
            e->tooLong = true;
            return 0;
        }
        e->answer.append(data, n);
        return n;
    }
    // A nonzero return aborts with CURLE_ABORTED_BY_CALLBACK, which is how a client that has gone
    // stops a call still in flight.
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Exchange*>(self)->cancelled->load() ? 1 : 0;
    }
};

// A new easy handle per call means concurrent calls share no curl state. Only "POST" attaches the
// body; any other method is sent as curl's default GET. The answer is the parsed JSON of a 2xx
// reply.
Outcome<json> SdApiBackend::call(const char* method, const std::string& path, const json* body,
                                 const std::atomic<bool>& cancelled, double timeout) const
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return failure("backend call could not start");
    Exchange exchange;
    exchange.cancelled = &cancelled;
    const std::string url = settings_.base + path;
    // The replace handler turns invalid UTF-8, such as in a prompt, into replacement characters
    // instead of throwing.
    const std::string payload = body ? body->dump(-1, ' ', false, json::error_handler_t::replace) : std::string();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so an answer cannot send the request, auth included, to another
    // address.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which multithreaded use requires.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(timeout * 1000));
    // The connect phase is capped at 30 s even when the whole call may take longer.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(timeout, 30.0) * 1000));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Exchange::write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    // The transfer-info callback is only called with progress turned on.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Exchange::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
    if (!settings_.auth.empty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERPWD, settings_.auth.c_str());
    }
    if (std::strcmp(method, "POST") == 0) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    }

    // Cancellation is checked first and timeouts next; tooLong comes before the generic case
    // because the write abort surfaces as an ordinary curl error.
    CURLcode rc = curl_easy_perform(h);
    // Notes name the path and what went wrong; never the address's credentials or the auth.
    if (rc == CURLE_ABORTED_BY_CALLBACK)
        return BackendFailure{502, "the request was cancelled", "backend call cancelled"};
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return failure("backend timed out on " + path);
    if (exchange.tooLong)
        return failure("backend answer too long on " + path);
    if (rc != CURLE_OK)
        return failure("backend unreachable on " + path + ": " + curl_easy_strerror(rc));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Non-2xx replies are refused before parsing, and their body is left out of the note.
    if (status < 200 || status >= 300)
        return failure("backend " + std::to_string(status) + " on " + path);
    auto answer = json::parse(exchange.answer, nullptr, false);
    if (answer.is_discarded())
        return failure("backend answer is not JSON on " + path);
    return answer;
}

// --- pictures in and out ----------------------------------------------------------------

namespace {

// The base64 picture of an answer, decoded within our bounds.
Outcome<RgbImage> answerPicture(const json& text, const char* where)
{
    if (!text.is_string())
        return failure(std::string("backend answer has no picture in ") + where);
    auto bytes = base64DecodeLenient(text.get_ref<const std::string&>());
    if (!bytes)
        return failure(std::string("backend picture in ") + where + " is not base64");
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    auto header = readImageHeader(data);
    if (!header && refusedAsTooLarge(header.error()))
        return failure(std::string("backend picture in ") + where + " is too large");
    if (!header)
        return failure(std::string("backend picture in ") + where + " is not a picture");
    if (header->width > kMaxOutputSide || header->height > kMaxOutputSide)
        return failure(std::string("backend picture in ") + where + " is too large");
    auto image = decodePicture(*bytes);
    if (!image)
        return failure(std::string("backend picture in ") + where + " does not decode");
    return std::move(*image);
}

std::string base64Of(std::string_view bytes) { return base64Encode(bytes); }

} // namespace

// The mutex is held across the fetch, so concurrent first generations wait for one list request.
// samplersKnown_ turns true only after a successful array answer, so a failed fetch is retried
// next time. Meanwhile the list stays empty, which gives an empty name and the "server default"
// note.
std::string SdApiBackend::sampler(const std::string& scheduler, const std::atomic<bool>& cancelled, std::string& note)
{
    std::lock_guard lock(samplersMutex_);
    if (!samplersKnown_) {
        auto list = call("GET", "/sdapi/v1/samplers", nullptr, cancelled, std::min(settings_.timeout, 30.0));
        if (auto* names = std::get_if<json>(&list); names && names->is_array()) {
            for (const json& s : *names) {
                if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                    continue;
                std::vector<std::string> entry{s["name"].get<std::string>()};
                if (auto aliases = s.find("aliases"); aliases != s.end() && aliases->is_array())
                    for (const json& a : *aliases)
                        if (a.is_string())
                            entry.push_back(a.get<std::string>());
                samplers_.push_back(std::move(entry));
            }
            samplersKnown_ = true;
        }
    }
    std::string name = matchSampler(scheduler, samplers_);
    if (name.empty())
        note = "sampler " + scheduler + " unknown: server default";
    return name;
}

// The common fields overwrite those keys in the caller's body, while the caller's own keys, such
// as init_images or mask, stay. One picture is asked for, and only the first one returned is used.
Outcome<Painted> SdApiBackend::generate(const char* path, json body, const Generation& request,
                                        const std::atomic<bool>& cancelled)
{
    std::string note;
    const PaintRequest& p = request.paint;
    body["prompt"] = p.prompt;
    body["negative_prompt"] = request.negativePrompt;
    body["steps"] = p.steps;
    body["cfg_scale"] = p.scale;
    body["width"] = p.width;
    body["height"] = p.height;
    body["seed"] = p.seed;
    body["batch_size"] = 1;
    body["send_images"] = true;
    body["save_images"] = false;
    std::string name = sampler(p.scheduler, cancelled, note);
    if (!name.empty())
        body["sampler_name"] = name;
    auto answer = call("POST", path, &body, cancelled, settings_.timeout);
    if (auto* bad = std::get_if<BackendFailure>(&answer))
        return *bad;
    const json& a = std::get<json>(answer);
    const json* first = nullptr;
    if (a.is_object() && a.contains("images") && a["images"].is_array() && !a["images"].empty())
        first = &a["images"][0];
    auto picture = answerPicture(first ? *first : json(), "images");
    if (auto* bad = std::get_if<BackendFailure>(&picture))
        return *bad;
    return Painted{std::move(std::get<RgbImage>(picture)), note};
}

Outcome<Painted> SdApiBackend::textToImage(const Generation& request, const std::atomic<bool>& cancelled)
{
    return generate("/sdapi/v1/txt2img", json::object(), request, cancelled);
}

Outcome<Painted> SdApiBackend::imageToImage(const Upload& input, const Generation& request,
                                            const std::atomic<bool>& cancelled)
{
    // The upload goes out as its original bytes, not re-encoded.
    json body = {{"init_images", json::array({base64Of(input.bytes)})}, {"denoising_strength", request.strength}};
    return generate("/sdapi/v1/img2img", std::move(body), request, cancelled);
}

Outcome<Painted> SdApiBackend::extras(const Upload& picture, json body, const std::atomic<bool>& cancelled)
{
    body["image"] = base64Of(picture.bytes);
    auto answer = call("POST", "/sdapi/v1/extra-single-image", &body, cancelled, settings_.timeout);
    if (auto* bad = std::get_if<BackendFailure>(&answer))
        return *bad;
    const json& a = std::get<json>(answer);
    auto image = answerPicture(a.is_object() && a.contains("image") ? a["image"] : json(), "image");
    if (auto* bad = std::get_if<BackendFailure>(&image))
        return *bad;
    return Painted{std::move(std::get<RgbImage>(image)), {}};
}

Outcome<Painted> SdApiBackend::enhance(const Upload& picture, double factor, const std::atomic<bool>& cancelled)
{
    return extras(picture, {{"upscaling_resize", factor}, {"upscaler_1", settings_.upscaler}}, cancelled);
}

Outcome<Painted> SdApiBackend::restoreFace(const Upload& picture, const std::atomic<bool>& cancelled)
{
    // A resize of 1 keeps the size, so only the configured face model acts, at full visibility.
    json body = {{"upscaling_resize", 1}};
    body[settings_.face == "gfpgan" ? "gfpgan_visibility" : "codeformer_visibility"] = 1;
    return extras(picture, std::move(body), cancelled);
}

Outcome<Painted> SdApiBackend::removeObject(const Upload& picture, const Upload& mask,
                                            const std::atomic<bool>& cancelled)
{
    // Ours marks what to remove in dark pixels; theirs repaints where the mask is white.
    auto ours = decodePicture(mask.bytes);
    if (!ours)
        return BackendFailure{400, "\"mask\": " + ours.error().message, {}};
    // The mask is stretched to the picture's header size before thresholding.
    RgbImage stretched = resize(*ours, picture.header.width, picture.header.height);
    // Luma uses 299/587/114 weights in integers. Example: pure red (255,0,0) gives 76, under 128,
    // and turns white, so it is repainted; grey 200 stays 200 and turns black, so it is kept.
    for (size_t i = 0; i + 2 < stretched.pixels.size(); i += 3) {
        int luma = (stretched.pixels[i] * 299 + stretched.pixels[i + 1] * 587 + stretched.pixels[i + 2] * 114) / 1000;
        uint8_t v = luma < 128 ? 255 : 0;
        stretched.pixels[i] = stretched.pixels[i + 1] = stretched.pixels[i + 2] = v;
    }
    std::string png = encodePng(stretched);
    if (png.empty())
        return BackendFailure{400, "\"mask\" could not be prepared", {}};
    // The request is a blank prompt at the picture's size; steps, scale, seed and scheduler keep
    // PaintRequest's defaults.
    Generation g;
    g.paint.prompt = "";
    g.paint.width = picture.header.width;
    g.paint.height = picture.header.height;
    json body = {{"init_images", json::array({base64Of(picture.bytes)})},
                 {"mask", base64Of(png)},
                 {"inpainting_fill", 1},
                 {"inpaint_full_res", true},
                 {"denoising_strength", 0.75}};
    return generate("/sdapi/v1/img2img", std::move(body), g, cancelled);
}

json SdApiBackend::status(const std::atomic<bool>& cancelled)
{
    // The address without anything secret: credentials are refused at start.
    json page = {{"kind", "sdapi"}, {"base", settings_.base}, {"reachable", false}, {"models", json::array()}};
    // The timeout is capped at 5 s so the status page answers quickly; on failure the page carries
    // the log note as its error.
    auto models = call("GET", "/sdapi/v1/sd-models", nullptr, cancelled, std::min(settings_.timeout, 5.0));
    if (auto* bad = std::get_if<BackendFailure>(&models)) {
        page["error"] = bad->logNote;
        return page;
    }
    page["reachable"] = true;
    // Only entries that are objects with a string title are listed.
    for (const json& m : std::get<json>(models))
        if (m.is_object() && m.contains("title") && m["title"].is_string())
            page["models"].push_back(m["title"]);
    return page;
}

} // namespace qm::server
