/*
 * Checks splitting of UTF-8 text into user-perceived characters: combining marks, skin-tone
 * modifiers, joiner sequences, flag pairs, CRLF, Hangul syllables, and invalid bytes, which each
 * stand alone. One table of cases drives graphemeClusters, graphemeCount and graphemeBoundaries
 * together, so the three must agree. Further tests cover taking a prefix by cluster count and
 * stepping to the nearest boundary from any byte offset.
 */
#include "platform/foundation/Graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// UTF-8 spelled out so the table shows exactly which code points are involved.
const std::string kAcute = "\xCC\x81";                 // U+0301 combining acute
const std::string kCedilla = "\xCC\xA7";               // U+0327 combining cedilla
const std::string kThumb = "\xF0\x9F\x91\x8D";         // U+1F44D
const std::string kSkin = "\xF0\x9F\x8F\xBD";          // U+1F3FD medium skin tone
const std::string kZwj = "\xE2\x80\x8D";               // U+200D
const std::string kMan = "\xF0\x9F\x91\xA8";           // U+1F468
const std::string kWoman = "\xF0\x9F\x91\xA9";         // U+1F469
const std::string kGirl = "\xF0\x9F\x91\xA7";          // U+1F467
const std::string kBoy = "\xF0\x9F\x91\xA6";           // U+1F466
const std::string kFamily = kMan + kZwj + kWoman + kZwj + kGirl + kZwj + kBoy;
const std::string kHeart = "\xE2\x9D\xA4\xEF\xB8\x8F"; // U+2764 U+FE0F
// Builds the four-byte UTF-8 form of a regional indicator; the letter must be 'A' to 'Z'.
std::string ri(char letter) // regional indicator for A..Z
{
    // Regional indicators run consecutively from 0x1F1E6, so 'F' gives 0x1F1E6 + 5 = 0x1F1EB.
    const unsigned cp = 0x1F1E6 + unsigned(letter - 'A');
    // The lead byte stays 0xF0 because these code points are below 0x40000, so their top three
    // bits are zero; the three continuation bytes take six bits each, turning 0x1F1EB into F0 9F
    // 87 AB.
    return {char(0xF0), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
}
const std::string kHangulL = "\xE1\x84\x80";  // U+1100 choseong kiyeok
const std::string kHangulV = "\xE1\x85\xA1";  // U+1161 jungseong a
const std::string kHangulT = "\xE1\x86\xA8";  // U+11A8 jongseong kiyeok
const std::string kHangulLV = "\xEA\xB0\x80"; // U+AC00 precomposed syllable

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> clusters;
};

std::vector<Case> cases()
{
    return {
        {"empty", "", {}},
        {"ascii", "abc", {"a", "b", "c"}},
        {"combining accents stay on their letter", "e" + kAcute + "x" + "c" + kCedilla + kAcute,
         {"e" + kAcute, "x", "c" + kCedilla + kAcute}},
        {"skin tone modifier", kThumb + kSkin + "!", {kThumb + kSkin, "!"}},
        {"zero-width-joiner family", kFamily + kFamily, {kFamily, kFamily}},
        {"emoji with variation selector", kHeart + "a", {kHeart, "a"}},
        {"flags pair up", ri('F') + ri('R') + ri('D') + ri('E'), {ri('F') + ri('R'), ri('D') + ri('E')}},
        {"odd regional indicator stands alone", ri('F') + ri('R') + ri('D'), {ri('F') + ri('R'), ri('D')}},
        {"CRLF is one", "a\r\nb", {"a", "\r\n", "b"}},
        {"LFCR is two", "\n\r", {"\n", "\r"}},
        {"Hangul jamo syllable", kHangulL + kHangulV + kHangulT + "x", {kHangulL + kHangulV + kHangulT, "x"}},
        {"precomposed Hangul with trailing jamo", kHangulLV + kHangulT + kHangulLV,
         {kHangulLV + kHangulT, kHangulLV}},
        {"bad bytes stand alone", "a\xFF\xFE" "b", {"a", "\xFF", "\xFE", "b"}},
        {"truncated sequence is a byte each", "a\xE2\x82", {"a", "\xE2", "\x82"}},
        {"surrogate encoding is invalid", "\xED\xA0\x80", {"\xED", "\xA0", "\x80"}},
        {"mark after a bad byte starts a new cluster", "\xFF" + kAcute, {"\xFF", kAcute}},
        {"bad byte inside an emoji sequence", kThumb + "\x80" + kSkin, {kThumb, "\x80", kSkin}},
    };
}

TEST(Graphemes, SplitsIntoUserPerceivedCharacters)
{
    for (const auto& c : cases()) {
        std::vector<std::string> got;
        for (auto view : graphemeClusters(c.text))
            got.emplace_back(view);
        EXPECT_EQ(got, c.clusters) << c.name;
        EXPECT_EQ(graphemeCount(c.text), c.clusters.size()) << c.name;

        // Expected boundaries are the running byte totals of the expected clusters starting from
        // 0, so "abc" expects {0, 1, 2, 3} and the empty text expects just {0}.
        std::vector<size_t> expectedBoundaries{0};
        for (const auto& cluster : c.clusters)
            expectedBoundaries.push_back(expectedBoundaries.back() + cluster.size());
        EXPECT_EQ(graphemeBoundaries(c.text), expectedBoundaries) << c.name;
    }
}

// The count is in clusters, so each step takes a whole multi-byte cluster, and a count beyond the
// number of clusters returns the whole text.
TEST(Graphemes, PrefixTakesWholeClusters)
{
    const std::string text = "e" + kAcute + kFamily + ri('F') + ri('R') + "z";
    EXPECT_EQ(graphemePrefix(text, 0), "");
    EXPECT_EQ(graphemePrefix(text, 1), "e" + kAcute);
    EXPECT_EQ(graphemePrefix(text, 2), "e" + kAcute + kFamily);
    EXPECT_EQ(graphemePrefix(text, 3), "e" + kAcute + kFamily + ri('F') + ri('R'));
    EXPECT_EQ(graphemePrefix(text, 4), text);
    EXPECT_EQ(graphemePrefix(text, 500), text);
    EXPECT_EQ(graphemePrefix("", 3), "");
}

TEST(Graphemes, ALimitCountsCharactersNotBytes)
{
    std::string thumbs;
    for (int i = 0; i < 500; ++i)
        thumbs += kThumb + kSkin;
    // 500 copies of an 8-byte thumb plus skin tone pair: 4000 bytes but only 500 characters.
    EXPECT_EQ(thumbs.size(), 4000u);
    EXPECT_EQ(graphemeCount(thumbs), 500u);
    EXPECT_EQ(graphemeCount(thumbs + "e" + kAcute), 501u);
    EXPECT_EQ(graphemeCount(thumbs + kAcute), 500u) << "a trailing mark joins the last character";
    // A limit of 500 stops exactly before "abc", even though the kept prefix is 4000 bytes long.
    EXPECT_EQ(graphemePrefix(thumbs + "abc", 500), thumbs);
}

TEST(Graphemes, StepsOverWholeClustersFromAnyOffset)
{
    const std::string text = "a" + kThumb + kSkin + "b"; // boundaries 0, 1, 9, 10
    struct Step {
        size_t offset;
        size_t previous;
        size_t next;
    } steps[] = {
        {0, 0, 1},
        {1, 0, 9},
        {3, 1, 9}, // inside the emoji
        {9, 1, 10},
        {10, 9, 10},
        {99, 9, 10}, // past the end
    };
    // At a boundary above 0, previous moves to the one before and next to the one after; inside a
    // cluster they go to its start and end; both clamp at 0 and at the text's length, so offset 99
    // acts like offset 10.
    for (const auto& s : steps) {
        EXPECT_EQ(previousGraphemeBoundary(text, s.offset), s.previous) << s.offset;
        EXPECT_EQ(nextGraphemeBoundary(text, s.offset), s.next) << s.offset;
    }
    // Empty text has only the boundary 0, so both directions stay there.
    EXPECT_EQ(previousGraphemeBoundary("", 0), 0u);
    EXPECT_EQ(nextGraphemeBoundary("", 0), 0u);
}

} // namespace
} // namespace qm
