#include "service/StableDiffusion.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"
#include "service/WallTime.h"

namespace qm {

std::string StableDiffusion::makeToken(const InfoDictionary& claims, std::string_view key)
{
    static const std::string header = base64Encode(R"({"alg":"HS256","typ":"JWT"})");
    // Claims come from our own payloads, which hold finite numbers only; a non-finite one
    // signs an empty object rather than an unreadable text.
    std::string body = claims.compact().valueOr("{}");
    std::string input = header + "." + base64Encode(body);
    Sha256Digest mac = hmacSha256(key, input);
    return input + "." + base64Encode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

InfoDictionary StableDiffusion::toolClaims()
{
    InfoDictionary claims;
    claims.setReal("iat", secondsSince1970() - 1);
    claims.setReal("exp", secondsSince1970() + 60);
    claims.setString("jti", "jwt_nonce");
    return claims;
}

} // namespace qm
