#pragma once
// HMAC-SHA256 for signing request tokens, and a comparison of secrets that does not
// leak where two values first differ.

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

using Sha256Digest = std::array<uint8_t, 32>;

// The key is used as the raw bytes it holds (a key text is not decoded from hex).
Sha256Digest hmacSha256(std::string_view key, std::string_view message);

// Equal length and equal bytes, in time that depends only on the lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace qm
