/*
 * Encodes bytes as padded standard base64 and decodes it back, strictly or leniently. Both
 * decoders share one routine: it strips up to two trailing "=" signs, checks the length and
 * padding rules, then feeds each digit's six bits into an accumulator and emits a byte whenever
 * eight or more bits are held. In lenient mode the first "+", "/", "-" or "_" seen fixes the
 * alphabet for the rest of the text, so mixing the two is refused.
 */
#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace qm {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum class Alphabet { Standard, UrlSafe, Either };

// 0..63 for a digit, -1 otherwise; the two alphabets differ only in the last two digits.
int digitValue(char c, Alphabet& alphabet)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    const bool standard = c == '+' || c == '/';
    const bool urlSafe = c == '-' || c == '_';
    // The alphabet is passed by reference: the first digit 62 or 63 locks Either to its form, so a
    // later digit of the other form fails both checks and gets -1. Example: in "a+b-", "+" gives
    // 62, then "-" gives -1.
    if (standard && alphabet != Alphabet::UrlSafe) {
        alphabet = Alphabet::Standard;
        return c == '+' ? 62 : 63;
    }
    if (urlSafe && alphabet != Alphabet::Standard) {
        alphabet = Alphabet::UrlSafe;
        return c == '-' ? 62 : 63;
    }
    return -1;
}

Result<std::string> decode(std::string_view text, bool lenient)
{
    size_t dataLength = text.size();
    size_t padding = 0;
    // At most two "=" are counted; a third one from the end stays in the data and later fails as
    // an invalid character.
    while (dataLength > 0 && text[dataLength - 1] == '=' && padding < 2) {
        --dataLength;
        ++padding;
    }
    if (lenient) {
        // Padding is optional, but when present it must complete the last group.
        if (padding > 0 && text.size() % 4 != 0)
            return Result<std::string>::failure("Base64: bad padding");
    } else if (text.size() % 4 != 0) {
        return Result<std::string>::failure("Base64: length is not a multiple of 4");
    }
    // One leftover digit holds only 6 bits, less than a byte, so no input can produce it; two
    // leftover digits give one byte, three give two.
    const size_t tail = dataLength % 4;
    if (tail == 1)
        return Result<std::string>::failure("Base64: truncated group");

    Alphabet alphabet = lenient ? Alphabet::Either : Alphabet::Standard;
    std::string out;
    out.reserve(dataLength / 4 * 3 + 2);
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < dataLength; ++i) {
        const int v = digitValue(text[i], alphabet);
        if (v < 0)
            return Result<std::string>::failure("Base64: invalid character");
        accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // The accumulator keeps shifting left and its high bits fall off, which is harmless
        // because only the low bits + 8 are ever read. Example: after the first digit 6 bits are
        // held; the second makes 12, emits one byte and keeps 4; the third makes 10, emits another
        // byte and keeps 2.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    // Leftover bits must be zero in the strict form, so every byte string has one text.
    if (!lenient && bits > 0 && (accumulator & ((1u << bits) - 1)) != 0)
        return Result<std::string>::failure("Base64: non-zero padding bits");
    return out;
}

} // namespace

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byteAt = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    // Each full group of three bytes becomes four digits of six bits each, highest bits first.
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        out.push_back(kAlphabet[n >> 18 & 63]);
        out.push_back(kAlphabet[n >> 12 & 63]);
        out.push_back(kAlphabet[n >> 6 & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // With one byte left over, the last two places are "="; with two bytes left over, only the
        // last one is. Example: 2 bytes give three digits plus "=".
        const uint32_t n = byteAt(i) << 16 | (rest == 2 ? byteAt(i + 1) << 8 : 0);
        out.push_back(kAlphabet[n >> 18 & 63]);
        out.push_back(kAlphabet[n >> 12 & 63]);
        out.push_back(rest == 2 ? kAlphabet[n >> 6 & 63] : '=');
        out.push_back('=');
    }
    return out;
}

Result<std::string> base64Decode(std::string_view text) { return decode(text, false); }

Result<std::string> base64DecodeLenient(std::string_view text) { return decode(text, true); }

} // namespace qm
