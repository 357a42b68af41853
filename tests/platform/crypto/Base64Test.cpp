#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

struct Vector {
    std::string bytes;
    std::string text;
};

// RFC 4648 section 10, plus byte values that reach the last two digits of the alphabet.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/"},
    {std::string("\0\0\0", 3), "AAAA"},
    {std::string("\xff\0", 2), "/wA="},
};

TEST(Base64, EncodesAndDecodesStandardVectors)
{
    for (const auto& v : kVectors) {
        EXPECT_EQ(base64Encode(v.bytes), v.text);
        auto strict = base64Decode(v.text);
        ASSERT_TRUE(strict.ok()) << v.text << ": " << strict.error().message;
        EXPECT_EQ(*strict, v.bytes) << v.text;
        auto lenient = base64DecodeLenient(v.text);
        ASSERT_TRUE(lenient.ok()) << v.text;
        EXPECT_EQ(*lenient, v.bytes) << v.text;
    }
}

TEST(Base64, RoundTripsEveryByteValueWithoutLineBreaks)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    for (size_t len : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(100), size_t(256)}) {
        const std::string bytes = all.substr(0, len);
        const std::string text = base64Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        auto back = base64Decode(text);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, bytes);
    }
}

TEST(Base64, A32ByteMacEncodesTo44CharactersEndingInPadding)
{
    const std::string mac(32, '\x5a');
    const std::string text = base64Encode(mac);
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(text.back(), '=');
    EXPECT_NE(text[42], '=');
}

TEST(Base64, StrictDecoderRejectsMalformedText)
{
    const char* bad[] = {
        "Zg",       // missing padding
        "Zg=",      // short padding
        "Zm9vY",    // length not a multiple of 4
        "Z===",     // too much padding
        "====",     // padding only
        "Zg==Zg==", // padding in the middle
        "Zm=v",     // padding inside a group
        "Zm9v\n",   // line break
        "Zm 9v",    // space
        "Zm9-",     // URL-safe digit
        "Zm9_",     // URL-safe digit
        "Zm9*",     // not a digit at all
        "Zh==",     // non-zero unused bits ("Zg==" is the canonical form)
        "Zm9=",     // non-zero unused bits ("Zm8=" is the canonical form)
    };
    for (const char* text : bad)
        EXPECT_FALSE(base64Decode(text).ok()) << text;
}

TEST(Base64, LenientDecoderAcceptsUrlSafeAlphabetAndMissingPadding)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case good[] = {
        {"Zg", "f"},
        {"Zm8", "fo"},
        {"Zm9vYg", "foob"},
        {"Zm9vYmFy", "foobar"},
        {"-_-_", "\xfb\xff\xbf"},
        {"_wA", std::string("\xff\0", 2)},
        {"_wA=", std::string("\xff\0", 2)},
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& c : good) {
        auto r = base64DecodeLenient(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
        EXPECT_EQ(*r, c.bytes) << c.text;
    }
}

TEST(Base64, LenientDecoderStillRejectsGarbage)
{
    const char* bad[] = {
        "Z",       // a single digit cannot hold a byte
        "Zm9vY",   // same, after full groups
        "Zg=",     // padding that does not complete the group
        "Zm9vYg=", // same
        "+_",      // mixed alphabets
        "Zm 9v",   // space
        "Zm9v\r\n",
        "Zg==Zg",  // padding in the middle
        "Zm9v*",
    };
    for (const char* text : bad)
        EXPECT_FALSE(base64DecodeLenient(text).ok()) << text;
}

} // namespace
} // namespace qm
