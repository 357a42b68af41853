/*
 * Screens addresses with checkExternalUrl before anything leaves the app. Accepted addresses, the
 * settings folder or a local folder then go to xdg-open through the process launcher, and its
 * outcome becomes a Status for the optional completion. The fake applies the same check, so it
 * refuses the same addresses, and records those that pass.
 */
#include "platform/window/UrlOpener.h"

#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

namespace qm {
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxUrlLength = 4096;

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

Status refused(std::string why)
{
    return Status::failure("refused to open the address: " + why, EINVAL);
}

// Parses with libcurl's URL parser; an unparsable address, a missing host or an empty host answers
// false.
bool hasHost(std::string_view url)
{
    // The deleter frees the handle on every return.
    std::unique_ptr<CURLU, void (*)(CURLU*)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return false;
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host)
        return false;
    bool ok = host[0] != '\0';
    curl_free(host);
    return ok;
}

} // namespace

Status checkExternalUrl(std::string_view url)
{
    if (url.empty() || url.size() > kMaxUrlLength)
        return refused("empty or too long");
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f)
            return refused("it holds spaces, control or non-ASCII characters");
    size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return refused("it has no scheme");
    std::string scheme = lower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") {
        // Requires "://" right after the scheme, so "http:example.com" is refused before parsing.
        if (url.substr(colon, 3) != "://" || !hasHost(url))
            return refused("it names no host");
        return success();
    }
    if (scheme == "mailto") {
        if (url.size() == colon + 1)
            return refused("it names no recipient");
        // Some mail programs attach any file a mailto address names in its fields.
        size_t query = url.find('?');
        // Only the query part is searched, lower-cased, so "?Attach=" and "?ATTACHMENT=" are both
        // refused.
        if (query != std::string_view::npos && lower(url.substr(query)).find("attach") != std::string::npos)
            return refused("it asks for an attachment");
        return success();
    }
    return refused("only web and mail addresses are opened");
}

DesktopUrlOpener::DesktopUrlOpener(std::optional<std::string> storeUrl, fs::path settingsFolder, EnvLookup env)
    : storeUrl_(std::move(storeUrl)), settingsFolder_(std::move(settingsFolder)), launcher_(std::move(env))
{
}

void DesktopUrlOpener::launchOpener(std::string target, Completion completion)
{
    ProcessRequest request{"xdg-open", {std::move(target)}, 4096, std::nullopt};
    launcher_.launch(std::move(request), [completion = std::move(completion)](Result<ProcessOutcome> outcome) {
        // openAppSettings and openFolder pass no completion, so the outcome is then dropped.
        if (!completion)
            return;
        if (!outcome.ok())
            return completion(Status(outcome.error()));
        // A program that ran but failed reports its exit code.
        if (!outcome->succeeded())
            return completion(Status::failure("the address could not be opened", outcome->exitCode));
        completion(success());
    });
}

Status DesktopUrlOpener::openURL(const std::string& url, Completion completion)
{
    Status checked = checkExternalUrl(url);
    if (!checked.ok())
        return checked;
    launchOpener(url, std::move(completion));
    // Success here means the opener was launched; whether it worked arrives through completion.
    return success();
}

void DesktopUrlOpener::requestReview()
{
    // The store address passes the same check, so an address it refuses opens nothing.
    if (storeUrl_)
        (void)openURL(*storeUrl_);
}

void DesktopUrlOpener::openAppSettings()
{
    std::error_code ec;
    fs::path folder = fs::absolute(settingsFolder_, ec);
    if (ec)
        return;
    // A folder that cannot be created is still passed to the opener.
    fs::create_directories(folder, ec);
    // An absolute path starts with '/', so xdg-open cannot take it for an option.
    launchOpener(folder.lexically_normal().string(), {});
}

void DesktopUrlOpener::openFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::path shown = fs::absolute(folder, ec).lexically_normal();
    if (ec)
        return;
    // Climbs to the nearest existing folder: "/data/a/b" with only "/data" present shows "/data".
    // The root has no relative path, so the climb stops there.
    while (!fs::is_directory(shown, ec) && shown.has_relative_path())
        shown = shown.parent_path();
    // An absolute path starts with '/', so xdg-open cannot take it for an option.
    launchOpener(shown.string(), {});
}

Status FakeUrlOpener::openURL(const std::string& url, Completion completion)
{
    Status checked = checkExternalUrl(url);
    if (!checked.ok())
        return checked;
    opened.push_back(url);
    // The fake reports success on the main queue, never synchronously.
    if (completion)
        RunLoop::main().async([completion = std::move(completion)] { completion(success()); });
    return success();
}

} // namespace qm
