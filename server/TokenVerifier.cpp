/*
 * Verifies three-part signed tokens and provides the strict JSON helpers the service uses on
 * outside input. verifyToken splits the token at its two dots and checks the header's algorithm.
 * It then recomputes HMAC-SHA256 over the first two parts as sent and compares the result in
 * constant time; only after that does it parse the claims and check their times. parseObject joins
 * Base64 decoding to parseStrictObject, which refuses NULs and deep nesting before the JSON reader
 * sees the text.
 */
#include "server/TokenVerifier.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"

#include <algorithm>


namespace qm::server {
namespace {

// The error names the part through `what`, so a client can tell a bad header from bad claims; the
// decoded text must parse as one object.
Result<nlohmann::json> parseObject(std::string_view part, const char* what)
{
    auto text = base64DecodeLenient(part);
    if (!text)
        return Error{std::string(what) + " is not Base64"};
    auto json = parseStrictObject(*text);
    if (!json)
        return Error{std::string(what) + " is not a JSON object"};
    return std::move(*json);
}

// Deepest nesting of arrays and objects outside strings.
int nestingDepth(std::string_view text)
{
    // Brackets are counted only outside strings, and a backslash skips the next character so an
    // escaped quote does not end a string. Example: {"a":[1,"]"]} has depth 2, and the quoted
    // bracket is not counted.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

std::optional<nlohmann::json> parseStrictObject(std::string_view text)
{
    // The JSON reader takes a NUL for the end of its input; a JSON text never holds one.
    if (text.find('\0') != std::string_view::npos || nestingDepth(text) > kMaxJsonDepth)
        return std::nullopt;
    // With exceptions off, bad text yields a discarded value rather than a throw; only an object
    // passes, so an array or a bare number is refused.
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

std::string_view bearerToken(std::string_view authorization)
{
    constexpr std::string_view prefix = "Bearer ";
    // The prefix must match in case and have its single space; a value that is only "Bearer "
    // answers empty, like one with no prefix.
    if (authorization.size() <= prefix.size() || authorization.substr(0, prefix.size()) != prefix)
        return {};
    return authorization.substr(prefix.size());
}

bool strictlyEqual(const nlohmann::json& a, const nlohmann::json& b)
{
    using T = nlohmann::json::value_t;
    // The reader stores non-negative whole numbers as unsigned. Mapping unsigned to integer lets 7
    // compare equal to 7 from either side, while 7.0 stays a real.
    auto kind = [](const nlohmann::json& j) {
        // Signed and unsigned whole numbers are one kind; reals are another.
        return j.type() == T::number_unsigned ? T::number_integer : j.type();
    };
    if (kind(a) != kind(b))
        return false;
    // Objects match key by key in any order, arrays position by position; sizes are compared
    // first, so any extra key or element refuses.
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !strictlyEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!strictlyEqual(a[i], b[i]))
                return false;
        return true;
    }
    // The kinds already agree here, so the library's own comparison cannot equate a whole number
    // with a real.
    return a == b;
}

Result<nlohmann::json> verifyToken(std::string_view token, std::string_view key, double now)
{
    if (token.empty())
        return Error{"missing token"};
    if (token.size() > kMaxTokenLength)
        return Error{"token too long"};
    // Exactly two dots are needed: "h.c.s" splits at 1 and 3, while "h.c" and "h.c.s.x" are
    // refused.
    size_t first = token.find('.');
    size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return Error{"token must have three parts"};
    std::string_view headerPart = token.substr(0, first);
    std::string_view claimsPart = token.substr(first + 1, second - first - 1);
    std::string_view macPart = token.substr(second + 1);

    auto header = parseObject(headerPart, "token header");
    if (!header)
        return header.error();
    auto alg = header->find("alg");
    if (alg == header->end() || !alg->is_string() || *alg != "HS256")
        return Error{"token algorithm must be HS256"};

    auto mac = base64DecodeLenient(macPart);
    if (!mac)
        return Error{"token signature is not Base64"};
    // The signature covers the header and claims as sent, Base64 text included, not a re-encoding
    // of the parsed JSON.
    std::string signingInput(token.substr(0, second));
    Sha256Digest expected = hmacSha256(key, signingInput);
    if (!constantTimeEquals(*mac, std::string_view(reinterpret_cast<const char*>(expected.data()), expected.size())))
        return Error{"bad token signature"};

    // The claims are parsed only once the signature holds.
    auto claims = parseObject(claimsPart, "token claims");
    if (!claims)
        return claims.error();
    auto exp = claims->find("exp");
    auto iat = claims->find("iat");
    if (exp == claims->end() || !exp->is_number() || iat == claims->end() || !iat->is_number())
        return Error{"token needs iat and exp"};
    // Each check is a negation, so any comparison that does not hold refuses. Example at now 1000:
    // iat 1000 and exp 1090 pass (1090 > 1000, 1000 <= 1060, 90 <= 300), while exp 1400 refuses
    // for living 400 s.
    if (!(exp->get<double>() > now))
        return Error{"token expired"};
    if (!(iat->get<double>() <= now + kMaxIssuedAhead))
        return Error{"token issued in the future"};
    if (!(exp->get<double>() - iat->get<double>() <= kMaxTokenLifetime))
        return Error{"token lives too long"};
    return claims;
}

} // namespace qm::server
