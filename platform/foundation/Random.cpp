/*
 * Draws 32-bit words from getrandom, falling back to std::random_device, and builds seeds and
 * UUIDs from any RandomSource so tests can script the words. Seeds are rejection-sampled by
 * uniformBelow; each UUID takes four words.
 */
#include "platform/foundation/Random.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace qm {

uint32_t systemRandom32()
{
    uint32_t word = 0;
    for (;;) {
        ssize_t n = ::getrandom(&word, sizeof word, 0);
        if (n == ssize_t(sizeof word))
            return word;
        if (n < 0 && errno == EINTR)
            continue;
        // A short read or any error other than EINTR falls through to std::random_device.
        break;
    }
    thread_local std::random_device device;
    return uint32_t(device());
}

uint64_t rejectionLimit(uint32_t bound)
{
    const uint64_t range = uint64_t(1) << 32;
    // For a seed bound of 1000001: 2^32 % 1000001 = 963002, so the limit is 4294004294 and the top
    // 963002 words are drawn again.
    return range - range % bound;
}

uint32_t uniformBelow(uint32_t bound, const RandomSource& source)
{
    const uint64_t limit = rejectionLimit(bound);
    for (;;) {
        uint32_t word = source();
        if (word < limit)
            return word % bound;
    }
}

int64_t drawSeed(const RandomSource& source) { return uniformBelow(uint32_t(kSeedMax + 1), source); }

int64_t drawSeed() { return drawSeed(systemRandom32); }

std::string makeUUID(const RandomSource& source)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        uint32_t w = source();
        for (int j = 0; j < 4; ++j)
            bytes[i + j] = uint8_t(w >> (8 * j));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give 8-4-4-4-12 hex groups, filling the 36 reserved
        // characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0x0F];
    }
    return out;
}

std::string makeUUID() { return makeUUID(systemRandom32); }

} // namespace qm
