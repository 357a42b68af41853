/*
 * Computes HMAC-SHA256 with OpenSSL's one-shot HMAC call and compares byte strings with
 * CRYPTO_memcmp.
 */
#include "platform/crypto/Hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace qm {

Sha256Digest hmacSha256(std::string_view key, std::string_view message)
{
    Sha256Digest out{};
    unsigned int length = 0;
    // OpenSSL wants a non-null key pointer even for an empty key.
    static const unsigned char empty = 0;
    const void* keyData = key.empty() ? static_cast<const void*>(&empty) : key.data();
    const auto* msgData = message.empty() ? &empty : reinterpret_cast<const unsigned char*>(message.data());
    // A failed call, or a digest length other than 32 bytes, throws instead of returning a partial
    // digest.
    if (!HMAC(EVP_sha256(), keyData, static_cast<int>(key.size()), msgData, message.size(), out.data(), &length)
        || length != out.size())
        throw std::runtime_error("HMAC-SHA256 unavailable"); // only on a broken OpenSSL install
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // Differing lengths return early, so the length is not hidden; only the byte comparison takes
    // equal time.
    if (a.size() != b.size())
        return false;
    // Two empty strings are equal without calling CRYPTO_memcmp on their data pointers.
    if (a.empty())
        return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace qm
