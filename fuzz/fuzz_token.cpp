// Feeds arbitrary tokens to the service's token check. The first byte picks the mode:
// even: the bytes are the token as sent; odd: the bytes are "header\nclaims" texts that
// are encoded and signed with the key, so the JSON and time checks behind the signature
// are reached too. A token accepted must have been signed with the key and carry exactly
// the claims that were signed, with a live time window. Built and run by `make fuzz`.
#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"
#include "server/TokenVerifier.h"

#include <cstdlib>
#include <string>

namespace {

// What any accepted token must satisfy: an object with numeric "exp" after `now` and
// "iat" at most the allowed skew ahead, equal (whole and real numbers apart) to an
// independent parse of the claims text that was signed.
void checkAccepted(const nlohmann::json& claims, std::string_view signedClaimsText, double now)
{
    if (!claims.is_object() || !claims.contains("exp") || !claims.contains("iat"))
        std::abort();
    if (!claims["exp"].is_number() || !(claims["exp"].get<double>() > now))
        std::abort();
    if (!claims["iat"].is_number() || !(claims["iat"].get<double>() <= now + qm::server::kMaxIssuedAhead))
        std::abort();
    auto reference = nlohmann::json::parse(signedClaimsText, nullptr, false);
    if (reference.is_discarded() || !qm::server::strictlyEqual(claims, reference))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string key(64, 'c');
    if (size == 0)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const double now = 1.7e9;
    if ((data[0] & 1) == 0) {
        auto claims = qm::server::verifyToken(rest, key, now);
        if (claims) {
            // Only a correctly signed token may pass: re-derive the MAC and compare.
            size_t first = rest.find('.');
            size_t dot = rest.rfind('.');
            auto mac = qm::base64DecodeLenient(rest.substr(dot + 1));
            auto expected = qm::hmacSha256(key, rest.substr(0, dot));
            if (!mac || !qm::constantTimeEquals(*mac, std::string_view(reinterpret_cast<const char*>(expected.data()), 32)))
                std::abort();
            auto claimsText = qm::base64DecodeLenient(rest.substr(first + 1, dot - first - 1));
            if (!claimsText)
                std::abort();
            checkAccepted(*claims, *claimsText, now);
        }
        return 0;
    }
    size_t split = rest.find('\n');
    std::string_view header = rest.substr(0, split);
    std::string_view claimsText = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    std::string input = qm::base64Encode(header) + "." + qm::base64Encode(claimsText);
    auto mac = qm::hmacSha256(key, input);
    std::string token = input + "." + qm::base64Encode(std::string_view(reinterpret_cast<const char*>(mac.data()), 32));
    auto claims = qm::server::verifyToken(token, key, now);
    if (claims)
        checkAccepted(*claims, claimsText, now);
    return 0;
}
