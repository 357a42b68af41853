/*
 * Checks hmacSha256 against fixed reference MACs, including keys longer than a hash block and a
 * truncated expected value. It also checks that constantTimeEquals weighs both length and content.
 * Digests are compared as lowercase hex from the local helper, which prints only as many leading
 * bytes as the expected string covers.
 */
#include "platform/crypto/Hmac.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qm {
namespace {

// Writes the first bytes entries of the digest as two lowercase hex digits each, so the default 32
// gives 64 characters and 16 gives 32; callers keep bytes within the digest's length.
std::string hex(const Sha256Digest& d, size_t bytes = 32)
{
    std::string out;
    // Three chars hold two hex digits plus the terminating NUL that snprintf writes.
    char buf[3];
    for (size_t i = 0; i < bytes; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", d[i]);
        out += buf;
    }
    return out;
}

struct HmacCase {
    const char* name;
    std::string key;
    std::string data;
    const char* expectedHex; // may be a truncated MAC
};

TEST(HmacSha256, Rfc4231Vectors)
{
    // Key made of the 25 byte values 1 through 25 in order.
    std::string key4;
    for (int i = 1; i <= 25; ++i)
        key4.push_back(static_cast<char>(i));
    const HmacCase cases[] = {
        {"case 1", std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2: short text key", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 4", key4, std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"case 5: truncated", std::string(20, '\x0c'), "Test With Truncation",
         "a3b6167473100ee06e0c796c2955552b"},
        {"case 6: key longer than a block", std::string(131, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"case 7: key and data longer than a block", std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        const std::string expected = c.expectedHex;
        // The expected string's length picks how much of the MAC is compared: 64 hex digits check
        // all 32 bytes, while the truncated case's 32 digits check only the first 16.
        EXPECT_EQ(hex(hmacSha256(c.key, c.data), expected.size() / 2), expected) << c.name;
    }
}

TEST(HmacSha256, EmptyKeyAndMessageAreValidInputs)
{
    // Reference value of HMAC-SHA256 with an empty key over an empty message.
    EXPECT_EQ(hex(hmacSha256("", "")), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

// Strings built with an explicit length keep the embedded NUL, so the comparison must look past
// it; a shared prefix with unequal lengths, as in "abc" and "abcd", must still compare unequal.
TEST(ConstantTimeEquals, ComparesLengthAndEveryByte)
{
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(constantTimeEquals(std::string("a\0b", 3), std::string("a\0b", 3)));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "Abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(constantTimeEquals("", "a"));
    EXPECT_FALSE(constantTimeEquals(std::string("a\0b", 3), std::string("a\0c", 3)));
}

} // namespace
} // namespace qm
