/*
 * Checks the JSON layer and the InfoDictionary built on it: round trips through the compact and
 * indented writers, the exact bytes each writer produces, members kept in insertion order, refusal
 * to write non-finite numbers or invalid UTF-8, and parse limits on size and nesting depth.
 * InfoDictionary keeps whole numbers and reals as separate kinds, so a value set as an integer
 * reads back only through integer and one set as a real only through real, even when its value is
 * whole.
 */
#include "platform/foundation/InfoDictionary.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qm {
namespace {

TEST(JsonTest, InfoDictionaryKeepsWholeAndRealApartThroughBothWrittenForms)
{
    // 2^53 + 1 is the smallest positive integer a double cannot hold exactly, so seed comparing
    // equal shows integers are not carried through a double.
    const int64_t big = (int64_t(1) << 53) + 1;
    InfoDictionary info;
    info.setString("prompt", "a cat ✨");
    info.setReal("strength", 0.5);
    info.setInt("scale", 7);
    info.setReal("scale.real", 7.0);
    info.setReal("zero", 0.0);
    info.setReal("negative", -0.5);
    info.setInt("seed", big);
    info.setInt("min", std::numeric_limits<int64_t>::min());
    info.setReal("iat", 1700000000.123456);
    info.setReal("huge", 1e300);

    // Pointers to the two member writers let the same checks run against both written forms.
    for (auto writer : {&InfoDictionary::compact, &InfoDictionary::indented}) {
        auto text = (info.*writer)();
        ASSERT_TRUE(text.ok());
        auto back = InfoDictionary::parse(*text);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(*back, info) << *text;
        EXPECT_EQ(back->real("scale.real"), 7.0);
        EXPECT_FALSE(back->integer("scale.real").has_value()) << "7.0 must read back as a real";
        EXPECT_EQ(back->integer("seed"), big);
        EXPECT_FALSE(back->real("scale").has_value());
    }
    // A whole real is written with ".0" and a large one in exponent form, which is how 1.0 and
    // 1e300 stay reals when parsed back.
    EXPECT_EQ(InfoDictionary({{"a", 1.0}, {"b", int64_t(1)}, {"c", 1e300}}).compact().value(),
              R"({"a":1.0,"b":1,"c":1e+300})");
}

TEST(JsonTest, WrittenFormsHaveTheDocumentedExactBytes)
{
    Json v = Json::object();
    v["b"] = 1;
    v["a"] = Json::array({1.5, "x"});
    v["c"] = Json::object();
    EXPECT_EQ(writeCompactJson(v).value(), R"({"b":1,"a":[1.5,"x"],"c":{}})");
    EXPECT_EQ(writeIndentedJson(v).value(), "{\n  \"b\": 1,\n  \"a\": [\n    1.5,\n    \"x\"\n  ],\n  \"c\": {}\n}");
}

TEST(JsonTest, SetReplacesInPlaceAndMemberOrderIsInsertionOrder)
{
    InfoDictionary info{{"prompt", "p"}, {"seed", int64_t(1)}, {"width", int64_t(512)}};
    info.set("seed", int64_t(2));
    info.setReal("exp", 60.0);
    EXPECT_TRUE(info.erase("prompt"));
    EXPECT_FALSE(info.erase("prompt"));
    // Setting an existing key keeps its position, so seed stays ahead of width, the erased prompt
    // is gone, and the new exp goes last.
    EXPECT_EQ(info.compact().value(), R"({"seed":2,"width":512,"exp":60.0})");
    EXPECT_EQ(info.size(), 3u);
    EXPECT_FALSE(info.string("seed").has_value());
    EXPECT_FALSE(info.integer("missing").has_value());
}

TEST(JsonTest, NonFiniteRealsAndBadTextCannotBeWritten)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        InfoDictionary info{{"iat", bad}};
        EXPECT_FALSE(info.compact().ok());
        EXPECT_FALSE(info.indented().ok());
        // A non-finite value nested inside an object inside an array must still be found and block
        // the write.
        Json nested = Json::array({Json::object({{"x", bad}})});
        EXPECT_TRUE(containsNonFinite(nested));
        EXPECT_FALSE(writeCompactJson(nested).ok());
    }
    EXPECT_FALSE(writeCompactJson(Json("\xff\xfe")).ok()) << "invalid UTF-8 must not be written";
}

TEST(JsonTest, ParseRejectsMalformedOversizedAndTooDeepInput)
{
    struct Case {
        std::string name;
        std::string text;
        JsonLimits limits;
    };
    // 300 nested arrays are rejected under the default limits while 256 are accepted below, so the
    // default depth limit lies between those counts.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // The NUL case is built with an explicit length of 9 so the NUL and the byte after it reach
    // the parser; the {10, 256} case rejects a 19-byte text, so the first JsonLimits field caps
    // size and the second caps depth.
    const std::vector<Case> cases = {
        {"truncated", R"({"a": 1)", {}},
        {"trailing garbage", R"({"a": 1} x)", {}},
        {"empty", "", {}},
        {"invalid utf-8", "\"\xc3\x28\"", {}},
        {"NUL after a value", std::string("{\"a\":1}\0x", 9), {}},
        {"too large", R"({"a": "0123456789"})", {10, 256}},
        {"too deep", deep, {}},
        {"deep objects", std::string(20, '{'), {1024, 8}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parseJson(c.text, c.limits).ok()) << c.name;

    // Brackets inside strings don't count toward depth.
    EXPECT_TRUE(parseJson(R"({"a": "[[[[[[[[[[\"[[["})", JsonLimits{1024, 2}).ok());
    EXPECT_TRUE(parseJson(std::string(256, '[') + std::string(256, ']')).ok());
    auto err = parseJson(R"({"a": })");
    ASSERT_FALSE(err.ok());
    EXPECT_EQ(err.error().code, 7) << "the byte offset of the error";
}

// Only strings and numbers are accepted as values and only an object at the top;
// 9223372036854775808 is one past the largest int64_t and is refused rather than read as a real.
TEST(JsonTest, InfoDictionaryAcceptsOnlyTextAndNumbers)
{
    for (const char* bad : {R"({"a": true})", R"({"a": null})", R"({"a": [1]})", R"({"a": {"b": 1}})",
                            R"({"seed": 9223372036854775808})", R"([1, 2])"}) {
        EXPECT_FALSE(InfoDictionary::parse(bad).ok()) << bad;
    }
    auto ok = InfoDictionary::parse(R"({"seed": 9223372036854775807, "n": -9223372036854775808, "r": -0.0})");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->integer("seed"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ok->integer("n"), std::numeric_limits<int64_t>::min());
    // Negative zero parses as a real and keeps its sign bit.
    EXPECT_TRUE(std::signbit(*ok->real("r")));
}

} // namespace
} // namespace qm
