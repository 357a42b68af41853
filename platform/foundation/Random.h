#pragma once
// Randomness from the system's source: seeds and version-4 UUIDs.

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

// Produces uniformly random 32-bit words. Tests inject a scripted one.
using RandomSource = std::function<uint32_t()>;

// The kernel's random source (getrandom), falling back to std::random_device.
uint32_t systemRandom32();

// Uniform over [0, bound) for 0 < bound <= 2^32, by rejection: words at or above the
// largest multiple of `bound` that fits in 32 bits are drawn again, so no value is
// favoured by the modulo.
uint32_t uniformBelow(uint32_t bound, const RandomSource& source);
// The first word that uniformBelow rejects for this bound (2^32 when none is).
uint64_t rejectionLimit(uint32_t bound);

inline constexpr int64_t kSeedMax = 1000000;
// A generation seed, uniform over 0…1000000 inclusive.
int64_t drawSeed();
int64_t drawSeed(const RandomSource& source);

// A random (version 4, RFC 4122 variant) UUID as 36 upper-case characters,
// e.g. "3F2504E0-4F89-41D3-9A0C-0305E82C3301".
std::string makeUUID();
std::string makeUUID(const RandomSource& source);

} // namespace qm
