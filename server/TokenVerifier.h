#pragma once
// Checks the signed request tokens: three Base64 parts, an HS256 header, an
// HMAC-SHA256 signature under the host's key and a time window.

#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace qm::server {

// Issued-at times further ahead than this are refused (clock skew allowance).
inline constexpr double kMaxIssuedAhead = 60.0;
// Tokens longer than this are refused before any decoding.
inline constexpr size_t kMaxTokenLength = 64 * 1024;
// The longest life (exp - iat) a token may claim; the app's own live 90 s.
inline constexpr double kMaxTokenLifetime = 300.0;
// Nesting deeper than this is refused before parsing.
inline constexpr int kMaxJsonDepth = 32;

// Verifies `token` with `key` at time `now` (seconds since 1970) and answers its claims.
Result<nlohmann::json> verifyToken(std::string_view token, std::string_view key, double now);

// A JSON object from outside: nothing but white space may follow it (a NUL included),
// and nesting is bounded. Empty when the text is anything else.
std::optional<nlohmann::json> parseStrictObject(std::string_view text);

// The token of an "Authorization: Bearer ..." header value; empty when it has none.
std::string_view bearerToken(std::string_view authorization);

// Equality that keeps whole and real numbers apart (7 differs from 7.0), recursively.
bool strictlyEqual(const nlohmann::json& a, const nlohmann::json& b);

} // namespace qm::server
