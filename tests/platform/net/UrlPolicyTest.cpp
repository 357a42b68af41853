/*
 * Table-driven checks of the URL policy. isLoopbackHost must accept only hosts that name loopback.
 * checkRequestUrl must allow HTTPS anywhere and plain HTTP only to loopback, and refuse everything
 * else. Each refusal must carry the expected HttpErrorKind.
 */
#include "platform/net/UrlPolicy.h"

#include "platform/net/HttpError.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(UrlPolicy, RecognisesLoopbackHosts)
{
    struct Case {
        const char* host;
        bool loopback;
    } cases[] = {
        {"localhost", true},   {"LocalHost", true},       {"127.0.0.1", true},  {"127.255.255.254", true},
        {"127.1.2.3", true},   {"::1", true},             {"[::1]", true},      {"[0:0:0:0:0:0:0:1]", true},
        {"128.0.0.1", false},  {"126.255.255.255", false}, {"10.0.0.1", false},  {"::2", false},
        {"[::]", false},       {"localhost.example.com", false}, {"127.0.0.1.example.com", false},
        {"", false},           {"example.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
}

// A non-loopback http host is InsecureUrl. A missing host, a missing scheme or another scheme is
// InvalidUrl.
TEST(UrlPolicy, AllowsHttpsEverywhereAndHttpOnlyOnLoopback)
{
    struct Case {
        const char* url;
        bool allowed;
        HttpErrorKind kind; // when refused
    } cases[] = {
        {"https://gen.example.com/txt2img", true, {}},
        {"HTTPS://gen.example.com", true, {}},
        {"http://127.0.0.1:8080/endpoint/quillmere/", true, {}},
        {"http://localhost/x", true, {}},
        {"http://[::1]:9000/x", true, {}},
        {"http://gen.example.com/txt2img", false, HttpErrorKind::InsecureUrl},
        {"http://192.168.1.5/", false, HttpErrorKind::InsecureUrl},
        {"https://", false, HttpErrorKind::InvalidUrl},
        {"", false, HttpErrorKind::InvalidUrl},
        {"gen.example.com/txt2img", false, HttpErrorKind::InvalidUrl},
        {"ftp://127.0.0.1/", false, HttpErrorKind::InvalidUrl},
        {"gopher://localhost/", false, HttpErrorKind::InvalidUrl},
    };
    for (const auto& c : cases) {
        auto r = checkRequestUrl(c.url);
        EXPECT_EQ(r.ok(), c.allowed) << c.url;
        // The kind is checked only when the URL was meant to be refused and was. A wrong
        // allow/refuse result is already reported one line up.
        if (!c.allowed && !r.ok()) {
            EXPECT_TRUE(isHttpError(r.error(), c.kind)) << c.url << ": " << r.error().message;
        }
    }
}

TEST(UrlPolicy, ControlBytesAndSpacesAreRefusedNotCutOff)
{
    // The explicit lengths keep the embedded NUL bytes in the strings; building them from a char
    // pointer would stop at the first NUL. The policy has to refuse the whole URL rather than
    // judge only the part before a control byte or space.
    for (const std::string url : {std::string("https://gen.example.com\0.other.example", 38),
                                  std::string("https://g\0\0\0\x0bxamse", 18), std::string("https://gen.example.com/a\0b", 27),
                                  std::string("https://gen.example.com/\r\nHost: x"), std::string("https://gen.example.com\t"),
                                  std::string("https://gen.example.com/\x7f"), std::string("https://gen.example.com/a b")}) {
        auto r = checkRequestUrl(url);
        EXPECT_FALSE(r.ok()) << testing::PrintToString(url);
        if (!r.ok())
            EXPECT_TRUE(isHttpError(r.error(), HttpErrorKind::InvalidUrl)) << r.error().message;
    }
}

} // namespace
} // namespace qm
