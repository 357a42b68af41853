// Feeds arbitrary tokens to the service's token check. The first byte picks the mode:
// even: the bytes are the token as sent; odd: the bytes are "header\nclaims" texts that
// are encoded and signed with the key, so the JSON and time checks behind the signature
// are reached too. A token accepted must have been signed with the key.
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. fuzz/fuzz_token.cpp \
//     server/TokenVerifier.cpp platform/crypto/Base64.cpp platform/crypto/Hmac.cpp -lcrypto -o fuzz_token
//   ./fuzz_token -max_len=8192 -max_total_time=60
#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"
#include "server/TokenVerifier.h"

#include <cstdlib>
#include <string>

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
            size_t dot = rest.rfind('.');
            auto mac = qm::base64DecodeLenient(rest.substr(dot + 1));
            auto expected = qm::hmacSha256(key, rest.substr(0, dot));
            if (!mac || !qm::constantTimeEquals(*mac, std::string_view(reinterpret_cast<const char*>(expected.data()), 32)))
                std::abort();
            (void)qm::server::strictlyEqual(*claims, *claims);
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
    if (claims) {
        if (!claims->is_object() || !(claims->at("exp").get<double>() > now))
            std::abort();
        if (!qm::server::strictlyEqual(*claims, *claims))
            std::abort();
    }
    return 0;
}
