/*
 * Decides whether a request URL may be used. It rejects empty input and control bytes, parses the
 * rest with libcurl's URL API, and then applies the scheme rule: https goes to any host, and plain
 * http only goes to a loopback host. isLoopbackHost does the host test and is also usable on its
 * own. Each failure is an Error that carries an HttpErrorKind code made by httpError.
 */
#include "platform/net/UrlPolicy.h"

#include "platform/net/HttpError.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace qm {
namespace {

// Lowercases byte by byte. The cast to unsigned char keeps bytes above 0x7f out of tolower's
// undefined range.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Returns an empty string when libcurl has no such part or fails. For the host this turns into the
// "no host" error. The string that libcurl allocated is copied and then freed.
std::string urlPart(CURLU* url, CURLUPart part)
{
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value)
        return {};
    std::string out(value);
    curl_free(value);
    return out;
}

} // namespace

bool isLoopbackHost(std::string_view host)
{
    std::string h = lower(host);
    if (h == "localhost")
        return true;
    // libcurl reports IPv6 hosts in brackets, so "[::1]" is unwrapped to "::1" before it is
    // parsed.
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']')
        h = h.substr(1, h.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    // Only the exact address ::1 matches on the IPv6 side.
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1)
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

Result<CheckedUrl> checkRequestUrl(std::string_view url)
{
    if (url.empty())
        return httpError(HttpErrorKind::InvalidUrl, "empty URL");
    // The parser reads a C string: a NUL would cut off what follows, so the address
    // checked would not be the one stored. No control byte or space belongs in a URL.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return httpError(HttpErrorKind::InvalidUrl, "URL contains a control character or a space");
    // The deleter runs curl_url_cleanup on every return path below.
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed)
        return httpError(HttpErrorKind::InvalidUrl, "cannot parse URL");
    // The copy adds the terminating NUL that the parser needs. Embedded NULs were already refused
    // above.
    const std::string text(url);
    if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return httpError(HttpErrorKind::InvalidUrl, "malformed URL");

    CheckedUrl out;
    out.scheme = lower(urlPart(parsed.get(), CURLUPART_SCHEME));
    out.host = urlPart(parsed.get(), CURLUPART_HOST);
    if (out.host.empty())
        return httpError(HttpErrorKind::InvalidUrl, "URL has no host");
    // Loopback is recorded for https too, so callers get it for every accepted URL.
    out.loopback = isLoopbackHost(out.host);
    if (out.scheme == "https")
        return out;
    if (out.scheme == "http") {
        if (out.loopback)
            return out;
        return httpError(HttpErrorKind::InsecureUrl, "plain http is only allowed to loopback addresses");
    }
    // Any other scheme, such as ftp, is InvalidUrl rather than InsecureUrl.
    return httpError(HttpErrorKind::InvalidUrl, "unsupported URL scheme");
}

} // namespace qm
