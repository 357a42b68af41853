/*
 * Checks token handling in two ways: the helpers strictlyEqual, bearerToken and verifyToken called
 * directly with a fixed clock, and full HTTP requests to the fixture's service. Each case builds
 * its token by hand so it can break one thing: the key, the header, the encoding, the part count,
 * the claims text or the time window. For generation, the signed claims must also match the posted
 * "data" field for field. For tools, a fixed jti is required.
 */
#include "ServiceFixture.h"
#include "platform/crypto/Hmac.h"
#include "server/TokenVerifier.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qm::server;
using namespace qm::server::test;
using ordered = nlohmann::ordered_json;

namespace {

// A generation token over claims given as raw text, which need not be one JSON value.
std::string signedRawClaims(const std::string& claimsText)
{
    // The claims are encoded exactly as given rather than dumped from JSON. This lets cases sign
    // trailing text, white space or an embedded NUL after the object.
    std::string input = base64(R"({"alg":"HS256","typ":"JWT"})") + "." + base64(claimsText);
    qm::Sha256Digest mac = qm::hmacSha256(kGenerationKey, input);
    return input + "." + base64(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

} // namespace

TEST(TokenVerifier, StrictEqualityKeepsWholeAndRealApart)
{
    using nlohmann::json;
    // Key order does not matter, but whole versus real and string versus number do. Signed and
    // unsigned 5 count as equal.
    EXPECT_TRUE(strictlyEqual(json::parse(R"({"a":7,"b":[1.5,"x"]})"), json::parse(R"({"b":[1.5,"x"],"a":7})")));
    EXPECT_FALSE(strictlyEqual(json::parse(R"({"a":7})"), json::parse(R"({"a":7.0})")));
    EXPECT_FALSE(strictlyEqual(json::parse(R"({"a":7})"), json::parse(R"({"a":7,"b":1})")));
    EXPECT_FALSE(strictlyEqual(json::parse(R"({"a":"7"})"), json::parse(R"({"a":7})")));
    EXPECT_TRUE(strictlyEqual(json(uint64_t(5)), json(int64_t(5))));
}

TEST(TokenVerifier, BearerPrefixIsRequired)
{
    EXPECT_EQ(bearerToken("Bearer abc"), "abc");
    // The prefix is case-sensitive and must be followed by a non-empty token; anything else yields
    // an empty string.
    EXPECT_EQ(bearerToken("bearer abc"), "");
    EXPECT_EQ(bearerToken("Bearer "), "");
    EXPECT_EQ(bearerToken(""), "");
}

// verifyToken on its own at the edges of what it accepts, with the claims text signed
// exactly as written.
TEST(TokenVerifier, EdgesOfTheTimeWindowAndOfTheClaims)
{
    // A fixed now makes each boundary exact instead of racing the wall clock.
    const double now = 1.7e9;
    auto sign = [](const std::string& claimsText) {
        std::string input = base64(R"({"alg":"HS256","typ":"JWT"})") + "." + base64(claimsText);
        auto mac = qm::hmacSha256(kToolKey, input);
        return input + "." + base64(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
    };
    auto num = [](double v) {
        std::ostringstream out;
        // Uses 17 significant digits so values survive as written. At the default precision of 6,
        // both now and now + 0.001 would print as 1.7e+09 and the millisecond row would be
        // meaningless.
        out.precision(17);
        out << v;
        return out.str();
    };
    auto claims = [](const std::string& iat, const std::string& exp) {
        return R"({"iat":)" + iat + R"(,"exp":)" + exp + R"(,"jti":"jwt_nonce"})";
    };
    struct Case {
        const char* name;
        std::string claimsText;
        bool accepted;
    };
    // The rows pin down the rules: exp must be strictly after now, iat may lead now by at most
    // kMaxIssuedAhead, and both must be finite numbers. The claims must also form an object.
    const Case cases[] = {
        {"inside the window", claims(num(now - 1), num(now + 60)), true},
        {"exp == now", claims(num(now - 1), num(now)), false},
        {"exp a millisecond ahead", claims(num(now - 1), num(now + 0.001)), true},
        {"iat ahead by the allowed skew", claims(num(now + kMaxIssuedAhead), num(now + 120)), true},
        {"iat a second beyond it", claims(num(now + kMaxIssuedAhead + 1), num(now + 120)), false},
        {"no iat", R"({"exp":)" + num(now + 60) + "}", false},
        {"no exp", R"({"iat":)" + num(now - 1) + "}", false},
        {"exp as text", claims(num(now - 1), "\"" + num(now + 60) + "\""), false},
        {"iat as text", claims("\"" + num(now - 1) + "\"", num(now + 60)), false},
        {"exp null", claims(num(now - 1), "null"), false},
        {"exp beyond any real", claims(num(now - 1), "1e999"), false},
        {"iat beyond any real", claims("-1e999", num(now + 60)), false},
        {"claims not an object", "[1,2]", false},
    };
    for (const auto& c : cases) {
        auto verified = verifyToken(sign(c.claimsText), kToolKey, now);
        EXPECT_EQ(verified.ok(), c.accepted) << c.name << ": " << (verified.ok() ? "accepted" : verified.error().message);
    }

    // The length cap: the longest token within it passes, the next longer one does not.
    auto padded = [&](size_t n) {
        return sign(R"({"iat":)" + num(now - 1) + R"(,"exp":)" + num(now + 60) + R"(,"pad":")" + std::string(n, 'x') + "\"}");
    };
    // Binary search on the pad length. fits always gives a token within kMaxTokenLength and
    // tooLong one beyond it; a pad of kMaxTokenLength characters alone already exceeds the cap.
    // The loop stops when the two are adjacent.
    size_t fits = 0, tooLong = kMaxTokenLength;
    while (tooLong - fits > 1) {
        size_t mid = (fits + tooLong) / 2;
        (padded(mid).size() <= kMaxTokenLength ? fits : tooLong) = mid;
    }
    // Encoded length moves in steps of four characters per three bytes, so one more pad byte adds
    // 0 or 4 characters. The fitting token must therefore lie within four of the cap, which shows
    // the search reached the edge.
    EXPECT_GT(padded(fits).size() + 4, kMaxTokenLength);
    EXPECT_TRUE(verifyToken(padded(fits), kToolKey, now).ok()) << padded(fits).size();
    EXPECT_FALSE(verifyToken(padded(tooLong), kToolKey, now).ok()) << padded(tooLong).size();
}

// Every way a generation token can be wrong, over the wire, against one good request.
TEST_F(ServiceTest, GenerationTokenTable)
{
    struct Case {
        const char* name;
        int status;
        std::function<ordered(ordered)> change;   // applied to the request
        bool claimsOnly = false;                  // change the claims but not "data"
        std::function<std::string(const ordered&)> token = {}; // empty: the app's token
        std::string key = kGenerationKey;
        bool dataFollows() const { return !claimsOnly; }
    };
    auto same = [](ordered d) { return d; };
    // claimsOnly rows sign the changed claims but post the unchanged data, which exercises the
    // match between token and data. The other rows post the changed claims as data too.
    const Case cases[] = {
        {"valid", 200, same},
        {"tool key", 401, same, false, {}, kToolKey},
        {"other key", 401, same, false, {}, std::string(64, 'a')},
        {"expired", 401, [](ordered d) { d["exp"] = nowSeconds() - 1; return d; }, false, {}},
        {"issued far ahead", 401, [](ordered d) { d["iat"] = nowSeconds() + 120; return d; }, false, {}},
        {"issued slightly ahead", 200, [](ordered d) { d["iat"] = nowSeconds() + 20; return d; }, false, {}},
        {"no exp", 401, [](ordered d) { d.erase("exp"); return d; }, false, {}},
        {"prompt differs", 401, [](ordered d) { d["prompt"] = "something else"; return d; }, true},
        {"7 vs 7.0", 401, [](ordered d) { d["scale"] = 7; return d; }, true},
        {"extra claim", 401, [](ordered d) { d["jti"] = "jwt_nonce"; return d; }, true},
        {"missing claim", 401, [](ordered d) { d.erase("scheduler"); return d; }, true},
        {"bad mac", 401, same, false,
         [](const ordered& c) {
             std::string t = makeToken(c, kGenerationKey);
             // Position size-5 is inside the MAC part, clear of the trailing '=' and the last
             // character, so swapping between 'A' and 'B' changes the decoded bytes.
             t[t.size() - 5] = t[t.size() - 5] == 'A' ? 'B' : 'A';
             return t;
         }},
        {"alg none", 401, same, false, [](const ordered& c) { return makeToken(R"({"alg":"none","typ":"JWT"})", c, kGenerationKey); }},
        {"alg HS512", 401, same, false, [](const ordered& c) { return makeToken(R"({"alg":"HS512"})", c, kGenerationKey); }},
        {"url-safe alphabet", 200, same, false,
         [](const ordered& c) { return makeToken(R"({"alg":"HS256","typ":"JWT"})", c, kGenerationKey, true); }},
        {"two parts", 401, same, false, [](const ordered& c) {
             std::string t = makeToken(c, kGenerationKey);
             // Cutting at the last dot leaves only header.claims.
             return t.substr(0, t.rfind('.'));
         }},
        {"four parts", 401, same, false, [](const ordered& c) { return makeToken(c, kGenerationKey) + ".AAAA"; }},
        {"not base64", 401, same, false, [](const ordered&) { return std::string("%%%.%%%.%%%"); }},
        {"lives past 300 s", 401, [](ordered d) { d["exp"] = d["iat"].get<double>() + 301; return d; }, false, {}},
        {"expires in 2100", 401, [](ordered d) { d["exp"] = 4102444800.0; return d; }, false, {}},
        {"NUL and more after the claims", 401, same, false,
         [](const ordered& c) { return signedRawClaims(c.dump() + std::string("\0{\"x\":1}", 8)); }},
        {"text after the claims", 401, same, false,
         [](const ordered& c) { return signedRawClaims(c.dump() + " trailing"); }},
        {"white space after the claims", 200, same, false,
         [](const ordered& c) { return signedRawClaims(c.dump() + " \n\t"); }},
        {"empty", 401, same, false, [](const ordered&) { return std::string(); }},
    };
    for (const auto& c : cases) {
        ordered data = generationPayload("a quiet harbour", 42);
        // dump() writes 7.0 with its ".0", so the "7 vs 7.0" row differs from the signed data only
        // in number type.
        data["scale"] = 7.0; // a real that prints as a whole number
        ordered claims = c.change(data);
        if (c.dataFollows())
            data = claims;
        httplib::MultipartFormDataItems items{{"data", data.dump(2), "", ""}};
        // Rows without their own token builder sign the claims with the row's key.
        std::string token = c.token ? c.token(claims) : makeToken(claims, c.key);
        auto res = client().Post("/txt2img", httplib::Headers{{"Authorization", "Bearer " + token}}, items);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
        if (c.status == 401) {
            // Parsed with exceptions off, so a body that is not JSON fails the check instead of
            // throwing.
            EXPECT_TRUE(nlohmann::json::parse(res->body, nullptr, false).contains("error")) << c.name;
        }
    }
}

TEST_F(ServiceTest, ToolTokenTable)
{
    struct Case {
        const char* name;
        int status;
        ordered claims;
        std::string key;
    };
    double t = nowSeconds();
    // A tool token must carry jti "jwt_nonce" and be signed with the tool key. The generation key
    // is refused here, just as the tool key is refused for generation.
    const Case cases[] = {
        {"valid", 400, toolClaims(), kToolKey}, // passes the token, then lacks its picture
        {"generation key", 401, toolClaims(), kGenerationKey},
        {"missing jti", 401, ordered{{"iat", t - 1}, {"exp", t + 60}}, kToolKey},
        {"other jti", 401, ordered{{"iat", t - 1}, {"exp", t + 60}, {"jti", "other"}}, kToolKey},
        {"expired", 401, ordered{{"iat", t - 100}, {"exp", t - 40}, {"jti", "jwt_nonce"}}, kToolKey},
    };
    for (const auto& c : cases)
        for (const char* path : {"/enhance_image", "/restore_face", "/remove_object"}) {
            // Every row is tried on all three tool paths with only an outscale field, so an
            // accepted token still ends in 400.
            auto res = postTool(path, {{"outscale", "4", "", ""}}, makeToken(c.claims, c.key));
            ASSERT_TRUE(res) << c.name;
            EXPECT_EQ(res->status, c.status) << c.name << " " << path << ": " << res->body;
        }
    // No header at all.
    auto res = client().Post("/restore_face", httplib::MultipartFormDataItems{{"img", "x", "test.jpeg", "image/jpeg"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
}
