/*
 * Tests the painter's phrase vocabulary in three ways: loading the shipped JSON file, reading
 * prompts into subjects, time, weather, finish and framing, and refusing malformed files. Tests on
 * prompt reading mostly go through shipped(), which loads the resource once and shares it. The
 * plural, size, setting and framing test and the long-prompt test instead parse the small inline
 * kSmall text, so their results can be checked against entries whose fields are known. The
 * broken-file tests check two things: parse refuses a whole file over any bad entry, and
 * loadOrEmpty falls back to an empty vocabulary and logs why.
 */
#include "server/painter/Vocabulary.h"

#include "platform/foundation/Log.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace qm;
using namespace qm::server::painter;

namespace {

// Loads the shipped vocabulary once per test run through a function-local static. A load failure
// is reported as a test failure and an empty Vocabulary is returned, so later tests still run and
// fail on their own checks.
const Vocabulary& shipped()
{
    static const Vocabulary v = [] {
        auto loaded = Vocabulary::load(Vocabulary::resourcePath());
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message);
        return loaded ? *loaded : Vocabulary();
    }();
    return v;
}

// Projects a reading onto the motif of each subject, in the order read returns them, so whole
// subject lists can be compared with one EXPECT_EQ.
std::vector<Motif> motifsOf(const PromptReading& r)
{
    std::vector<Motif> out;
    for (const auto& s : r.subjects)
        out.push_back(s.motif);
    return out;
}

// Minimal vocabulary for tests that need known entries. "boat" carries plural, size and setting
// fields, "cat" has only words, and each other section has a single entry.
constexpr const char* kSmall = R"({
  "subjects": [
    {"motif": "boat", "words": ["boat", "fishing boat"], "plurals": ["boats"], "size": 0.2, "setting": "sea"},
    {"motif": "cat", "words": ["cat"]}
  ],
  "times": [{"time": "night", "words": ["night"]}],
  "weather": [{"weather": "rain", "words": ["rainy"]}],
  "styles": [{"style": "pixel", "words": ["pixel-art"]}],
  "framings": [{"framing": "closeup", "words": ["portrait"]}]
})";

} // namespace

TEST(PainterVocabulary, ShippedFileLoadsAndNamesEveryMotif)
{
    // Collecting into a set makes repeated motifs from motifsNamed harmless. The loop then
    // requires every motif index below kMotifCount to be named at least once.
    std::set<Motif> named;
    for (Motif m : shipped().motifsNamed())
        named.insert(m);
    for (int i = 0; i < kMotifCount; ++i)
        EXPECT_TRUE(named.count(Motif(i))) << nameOf(Motif(i)) << " has no word";
}

TEST(PainterVocabulary, ReadsSubjectsTimeWeatherStyleAndFraming)
{
    struct Case {
        const char* prompt;
        std::vector<Motif> subjects;
        std::optional<TimeOfDay> time;
        std::vector<Weather> weather;
        Finish finish;
    };
    // Each case gives the expected subjects in order, the time or nullopt, the complete weather
    // set and the finish. In the pixel-art and sunset prompts, the expected finish and time are
    // those of the earliest style and time words.
    const Case cases[] = {
        {"a neon koi in a rainy alley at night", {Motif::Fish, Motif::Alley}, TimeOfDay::Night, {Weather::Rain}, Finish::Neon},
        {"A Lighthouse at DUSK", {Motif::Lighthouse}, TimeOfDay::Dusk, {}, Finish::None},
        // A longer phrase wins over its words: no snow falls on a snow leopard.
        {"a snow leopard resting on a rocky ledge above the clouds", {Motif::Cat, Motif::Mountains, Motif::Clouds}, std::nullopt, {}, Finish::None},
        {"pixel-art castle, then an oil painting, then a sketch", {Motif::Castle}, std::nullopt, {}, Finish::PixelArt},
        {"misty mountain lake at dawn with pine trees", {Motif::Mountains, Motif::Lake, Motif::Pine}, TimeOfDay::Dawn, {Weather::Fog}, Finish::None},
        {"storm over the sea at sunset, then night", {Motif::Sea}, TimeOfDay::Sunset, {Weather::Storm}, Finish::None},
        {"cafe\xcc\x81 zzz qwerty", {}, std::nullopt, {}, Finish::None},
    };
    for (const Case& c : cases) {
        PromptReading r = shipped().read(c.prompt);
        EXPECT_EQ(motifsOf(r), c.subjects) << c.prompt;
        EXPECT_EQ(r.time, c.time) << c.prompt;
        // Every weather value is checked, not only the expected ones, so an unexpected extra
        // weather also fails the case.
        for (int w = 0; w < kWeatherCount; ++w) {
            bool expected = std::find(c.weather.begin(), c.weather.end(), Weather(w)) != c.weather.end();
            EXPECT_EQ(r.has(Weather(w)), expected) << c.prompt << " " << nameOf(Weather(w));
        }
        EXPECT_EQ(r.finish, c.finish) << c.prompt;
        // paintsScene is expected true exactly when a subject, a time or a weather was read;
        // finish and framing do not count toward it.
        EXPECT_EQ(r.paintsScene(), !c.subjects.empty() || c.time || !c.weather.empty()) << c.prompt;
    }
}

TEST(PainterVocabulary, PluralsSizesSettingsAndFramingComeFromTheFile)
{
    auto v = Vocabulary::parse(kSmall);
    ASSERT_TRUE(v) << v.error().message;
    // One prompt exercises several rules at once. It uses upper case ("BOATS"), names cat twice,
    // names boat both as a plural and as a two-word phrase, and writes "pixel art" with a space
    // where the file has a hyphen.
    PromptReading r = v->read("Portrait of a cat with two BOATS, a fishing boat and a cat, pixel art, on a rainy night");
    // Repeated motifs merge into one subject, and subjects keep first-mention order: cat, then
    // boat.
    ASSERT_EQ(motifsOf(r), (std::vector<Motif>{Motif::Cat, Motif::Boat}));
    EXPECT_FALSE(r.subjects[0].plural);
    EXPECT_TRUE(r.subjects[1].plural); // "boats" then "fishing boat": one motif, still a group
    // Size and setting are taken from the boat entry in kSmall. The cat entry has neither, so its
    // setting stays empty.
    EXPECT_FLOAT_EQ(r.subjects[1].size, 0.2f);
    EXPECT_EQ(r.subjects[1].setting, Motif::Sea);
    EXPECT_FALSE(r.subjects[0].setting);
    EXPECT_EQ(r.framing, Framing::CloseUp);
    EXPECT_EQ(r.time, TimeOfDay::Night);
    EXPECT_TRUE(r.has(Weather::Rain));
    EXPECT_EQ(r.finish, Finish::PixelArt); // "pixel-art" in the file matches "pixel art" in a prompt
}

TEST(PainterVocabulary, OnlyTheStartOfAHugePromptIsRead)
{
    auto v = Vocabulary::parse(kSmall);
    ASSERT_TRUE(v);
    // kMaxPromptWords filler words fill the read limit. "cat" placed after them is never reached,
    // while "cat" placed first is read.
    std::string prompt;
    for (size_t i = 0; i < kMaxPromptWords; ++i)
        prompt += "word ";
    EXPECT_TRUE(v->read(prompt + "cat").subjects.empty());
    EXPECT_EQ(v->read("cat " + prompt).subjects.size(), 1u);
}

TEST(PainterVocabulary, RefusesBrokenFilesWhole)
{
    // Each case is one way a file can be malformed, and every one must make parse fail. "too
    // large" pads a valid prefix past kMaxVocabularyBytes. "twice across sections" shows that a
    // phrase must be unique over all sections, not just within one.
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"subjects\": ["},
        {"not an object", "[]"},
        {"unknown section", R"({"colours": []})"},
        {"section not a list", R"({"subjects": {}})"},
        {"unknown motif", R"({"subjects": [{"motif": "unicorn", "words": ["unicorn"]}]})"},
        {"unknown key", R"({"subjects": [{"motif": "cat", "words": ["cat"], "colour": "red"}]})"},
        {"missing words", R"({"subjects": [{"motif": "cat"}]})"},
        {"upper case", R"({"subjects": [{"motif": "cat", "words": ["Cat"]}]})"},
        {"punctuation", R"({"subjects": [{"motif": "cat", "words": ["cat!"]}]})"},
        {"four words", R"({"subjects": [{"motif": "cat", "words": ["a big fat cat"]}]})"},
        {"empty phrase", R"({"subjects": [{"motif": "cat", "words": [""]}]})"},
        {"double space", R"({"subjects": [{"motif": "cat", "words": ["fat  cat"]}]})"},
        {"too long", R"({"subjects": [{"motif": "cat", "words": ["catcatcatcatcatcatcatcatcatcatcatcat"]}]})"},
        {"not text", R"({"subjects": [{"motif": "cat", "words": [7]}]})"},
        {"twice", R"({"subjects": [{"motif": "cat", "words": ["cat"]}, {"motif": "dog", "words": ["cat"]}]})"},
        {"twice across sections", R"({"subjects": [{"motif": "sun", "words": ["dawn"]}], "times": [{"time": "dawn", "words": ["dawn"]}]})"},
        {"size out of range", R"({"subjects": [{"motif": "cat", "words": ["cat"], "size": 3}]})"},
        {"setting not ground", R"({"subjects": [{"motif": "cat", "words": ["cat"], "setting": "dog"}]})"},
        {"no such style", R"({"styles": [{"style": "none", "words": ["plain"]}]})"},
        {"no such time", R"({"times": [{"time": "teatime", "words": ["tea"]}]})"},
        {"too large", "{\"subjects\": []" + std::string(kMaxVocabularyBytes, ' ') + "}"},
    };
    for (const auto& [what, json] : cases) {
        auto v = Vocabulary::parse(json);
        EXPECT_FALSE(v) << what;
    }
    // The same checks take whole entries: a valid file with one bad word is refused.
    auto v = Vocabulary::parse(R"({"subjects": [{"motif": "cat", "words": ["cat", "Dog"]}]})");
    ASSERT_FALSE(v);
    // The error message names the failing entry by section and index, here the first subject.
    EXPECT_NE(v.error().message.find("subjects[0]"), std::string::npos) << v.error().message;
}

TEST(PainterVocabulary, ABrokenFileGivesTheEmptyVocabularyAndSaysWhy)
{
    test::TempDir dir;
    auto file = dir.path() / "painter-vocabulary.json";
    // Valid JSON that names an unknown motif, so it reaches the entry checks rather than failing
    // as text.
    std::ofstream(file) << R"({"subjects": [{"motif": "unicorn", "words": ["unicorn"]}]})";
    std::vector<std::string> lines;
    // Captures log output so the test can check that each failed load logs exactly one line: the
    // unknown motif for the bad file and the file name for the missing one.
    Log::shared().setSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    Vocabulary v = Vocabulary::loadOrEmpty(file);
    Vocabulary missing = Vocabulary::loadOrEmpty(dir.path() / "nothing.json");
    // The sink captures the local vector by reference, so it is cleared before the asserts, while
    // that vector still exists.
    Log::shared().setSink({});

    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(missing.empty());
    // An empty vocabulary knows no phrases, so even a prompt with a subject and a time paints
    // nothing.
    EXPECT_FALSE(v.read("a cat at night").paintsScene());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("unicorn"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("nothing.json"), std::string::npos) << lines[1];
}
