/*
 * Checks the JSON-backed key-value store. Every kind of value must survive a reload, with whole
 * numbers and reals kept apart, and each set or remove that changes something writes the whole
 * dictionary to the file at once. Writes go through a writer that tests can replace, and memory
 * changes only after a write succeeds, so a failed write leaves both memory and disk on the old
 * value. A file that does not parse is moved aside and reported once. A path that is not a regular
 * file is left in place, and writes to it fail. Other tests pin the exact encoded text, which
 * values encode refuses or decode drops, and where the standard store lives.
 */
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string readAll(const fs::path& p)
{
    // Reads at most 1 << 24 bytes, which is 16 MiB. A file that cannot be read yields a marker
    // text, so the comparisons fail instead of matching.
    auto r = readFileBounded(p, 1 << 24);
    return r ? *r : std::string("<unreadable>");
}

void writeRaw(const fs::path& p, const std::string& text)
{
    // Binary mode keeps bytes such as an embedded NUL exactly as given.
    std::ofstream(p, std::ios::binary) << text;
}

// Collects what the logger reports during a test.
class CapturedLog {
public:
    CapturedLog()
    {
        // The sink holds this, which is why the destructor clears the sink before lines is
        // destroyed.
        Log::shared().setSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedLog() { Log::shared().setSink({}); }
    std::vector<std::string> lines;
};

std::vector<fs::path> filesIn(const fs::path& dir)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename());
    // Sorted so tests can compare the names in a fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(UserDefaultsTest, EveryKindSurvivesASaveAndReloadWithWholeAndRealKeptApart)
{
    TempDir dir;
    const fs::path file = dir.path() / "sub" / "defaults.json"; // missing parent is created
    // 2^53 + 1 is the first integer a double cannot hold. A round trip through double would bring
    // it back one lower.
    const int64_t big = (int64_t(1) << 53) + 1; // not representable as a double
    struct Case {
        std::string key;
        DefaultsValue value;
    };
    // Covers both ends of int64, both signs of zero, the smallest subnormal 5e-324, text with
    // escapes, and nested containers. The literal 9007199254740993.0 rounds to 2^53 as a double,
    // and it must still come back as a real.
    const std::vector<Case> cases = {
        {"flag.true", true},
        {"flag.false", false},
        {"whole.one", int64_t(1)},
        {"whole.zero", int64_t(0)},
        {"whole.big", big},
        {"whole.min", std::numeric_limits<int64_t>::min()},
        {"whole.max", std::numeric_limits<int64_t>::max()},
        {"real.one", 1.0},
        {"real.zero", 0.0},
        {"real.negzero", -0.0},
        {"real.half", -0.5},
        {"real.tenth", 0.1},
        {"real.huge", 1e300},
        {"real.tiny", 5e-324},
        {"real.big.integral", 9007199254740993.0},
        {"text", std::string("Ünïcode ✨ \"quoted\" \\ \n line")},
        {"text.empty", std::string()},
        {"list", DefaultsValue::List{int64_t(1), 1.0, "x", DefaultsValue::List{}, true}},
        {"dict", DefaultsValue::Dictionary{{"seed", int64_t(42)}, {"strength", 0.5}, {"scale", int64_t(7)},
                                           {"nested", DefaultsValue::Dictionary{{"w", 512.0}}}}},
    };
    {
        // The block closes the first store, so reloaded has to read every value back from the
        // file.
        UserDefaults d(file);
        for (const auto& c : cases)
            ASSERT_TRUE(d.set(c.key, c.value).ok()) << c.key;
    }
    UserDefaults reloaded(file);
    for (const auto& c : cases) {
        auto v = reloaded.value(c.key);
        ASSERT_TRUE(v.has_value()) << c.key;
        // The variant index must match as well, so a value cannot come back as a different kind.
        EXPECT_EQ(v->storage().index(), c.value.storage().index()) << c.key << " changed kind";
        EXPECT_EQ(*v, c.value) << c.key;
    }
    // -0.0 compares equal to 0.0, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(*reloaded.realValue("real.negzero")));
    EXPECT_EQ(*reloaded.integerValue("whole.big"), big);
    // Typed readers give nothing for the other number kind instead of converting it.
    EXPECT_FALSE(reloaded.integerValue("real.one").has_value()) << "1.0 must not read back whole";
    EXPECT_FALSE(reloaded.realValue("whole.one").has_value()) << "1 must not read back real";
    const auto dict = reloaded.dictionaryValue("dict");
    ASSERT_TRUE(dict.has_value());
    const auto* nested = dict->at("nested").asDictionary();
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->at("w").isReal());
}

TEST(UserDefaultsTest, MissingKeysAndOtherKindsReadAsAbsent)
{
    TempDir dir;
    UserDefaults d(dir.path() / "defaults.json");
    EXPECT_FALSE(d.value("didOnboard").has_value());
    EXPECT_FALSE(d.boolValue("didOnboard").has_value());
    ASSERT_TRUE(d.set("didRate", true).ok());
    ASSERT_TRUE(d.set("count", int64_t(3)).ok());
    EXPECT_EQ(d.boolValue("didRate"), true);
    EXPECT_FALSE(d.integerValue("didRate").has_value());
    EXPECT_FALSE(d.boolValue("count").has_value());
    // asNumber reads either kind of number as a double, unlike the typed readers.
    EXPECT_EQ(d.value("count")->asNumber(), 3.0);
    EXPECT_FALSE(d.stringValue("count").has_value());
    EXPECT_FALSE(d.listValue("count").has_value());
    ASSERT_TRUE(d.remove("count").ok());
    EXPECT_FALSE(d.value("count").has_value());
    // A fresh store on the same file confirms that the removal reached the disk.
    EXPECT_FALSE(UserDefaults(d.file()).value("count").has_value());
}

TEST(UserDefaultsTest, CorruptFileIsMovedAsideReportedOnceAndNeverOverwritten)
{
    // Truncated JSON, a top-level array, a top-level string, and a valid object followed by a NUL
    // and trailing bytes all count as not parsing. The explicit length of 15 keeps the NUL and
    // what follows it.
    for (const std::string& bad : std::vector<std::string>{"{\"ev\": tru", "[1, 2, 3]", "\"just text\"",
                                                        std::string("{\"a\":1}\0garbage", 15)}) {
        TempDir dir;
        const fs::path file = dir.path() / "defaults.json";
        writeRaw(file, bad);
        CapturedLog log;
        {
            UserDefaults d(file);
            EXPECT_FALSE(d.value("ev").has_value());
            // The report comes while the store is constructed, before any write.
            ASSERT_EQ(log.lines.size(), 1u) << bad;
            EXPECT_NE(log.lines[0].find("does not parse"), std::string::npos);
            ASSERT_TRUE(d.set("ev", true).ok());
        }
        auto names = filesIn(dir.path());
        ASSERT_EQ(names.size(), 2u) << bad;
        EXPECT_EQ(names[0], "defaults.json");
        // The moved file's name starts with defaults.json.corrupt-. What follows that prefix is
        // not checked.
        EXPECT_EQ(names[1].string().rfind("defaults.json.corrupt-", 0), 0u) << names[1];
        EXPECT_EQ(readAll(dir.path() / names[1]), bad) << "the unreadable file must be kept as it was";

        UserDefaults again(file);
        EXPECT_EQ(again.boolValue("ev"), true);
        // The new file parses, so loading it adds no second report.
        EXPECT_EQ(log.lines.size(), 1u) << "reported once, not at every load";
    }
}

TEST(UserDefaultsTest, AFailedWriteChangesNothingAndSaysSo)
{
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    {
        UserDefaults d(file);
        ASSERT_TRUE(d.set("historyData", DefaultsValue::List{"old"}).ok());
    }
    const std::string before = readAll(file);

    UserDefaults d(file);
    // A writer receives the path and the bytes. This one fails every time with code 28, and set
    // must pass that code back.
    d.setWriter([](const fs::path&, std::string_view) { return Status::failure("disk full", 28); });
    Status s = d.set("historyData", DefaultsValue::List{"new"});
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, 28);
    Status added = d.set("didRate", true);
    EXPECT_FALSE(added.ok());
    // remove goes through the same writer and fails the same way.
    Status removed = d.remove("historyData");
    EXPECT_FALSE(removed.ok());
    // Memory agrees with the disk: a reader must not believe the new list was stored.
    EXPECT_EQ(d.listValue("historyData"), (DefaultsValue::List{"old"}));
    EXPECT_FALSE(d.value("didRate").has_value());
    EXPECT_EQ(readAll(file), before);

    // NaN has no stored form, so set refuses it and the file is not touched.
    Status nonFinite = UserDefaults(file).set("real", std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nonFinite.ok());
    EXPECT_EQ(readAll(file), before);
}

TEST(UserDefaultsTest, RealWriteFailureKeepsTheOldFileAndLeavesNoTempFile)
{
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    // A good file comes first, to show that the failed writes below leave it alone.
    ASSERT_TRUE(writeFileAtomically(file, "{\"ev\": true}\n").ok());

    // A folder in place of the file: the rename over it fails after the data was written.
    const fs::path blockedTarget = dir.path() / "target";
    fs::create_directory(blockedTarget);
    Status s = writeFileAtomically(blockedTarget, "data");
    EXPECT_FALSE(s.ok());
    // The folder is still there after the failed rename.
    EXPECT_TRUE(fs::is_directory(blockedTarget));
    // A regular file where the folder should be: nothing can be created under it.
    const fs::path notAFolder = dir.path() / "plain";
    writeRaw(notAFolder, "x");
    EXPECT_FALSE(writeFileAtomically(notAFolder / "defaults.json", "data").ok());
    // Only the three names the test made remain, so a leftover temporary file would show up as a
    // fourth.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<fs::path>{"defaults.json", "plain", "target"}))
        << "no temporary file may be left behind";
    EXPECT_EQ(readAll(file), "{\"ev\": true}\n");

    UserDefaults d(notAFolder / "defaults.json");
    // A store whose folder cannot be created reports the failure from set.
    EXPECT_FALSE(d.set("ev", true).ok());
}

TEST(UserDefaultsTest, AFileThatCannotBeReadIsNotWrittenOver)
{
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    // Something that is not a regular file: a rename would silently replace it.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    CapturedLog log;
    UserDefaults d(file);
    // Loading reports the FIFO once.
    EXPECT_EQ(log.lines.size(), 1u);
    // set refuses instead of renaming over the FIFO, which stays in place while memory stays
    // unchanged.
    EXPECT_FALSE(d.set("ev", true).ok());
    EXPECT_TRUE(fs::is_fifo(file));
    EXPECT_FALSE(d.value("ev").has_value());
}

TEST(UserDefaultsTest, FileIsAJsonObjectThatOtherToolsCanRead)
{
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    UserDefaults d(file);
    ASSERT_TRUE(d.set("ev", true).ok());
    ASSERT_TRUE(d.set("scale", 7.0).ok());
    // decode takes only the file's text, so what is on disk can be checked independently of the
    // store.
    auto decoded = UserDefaults::decode(readAll(file));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->at("ev"), DefaultsValue(true));
    // The real 7.0 keeps its fraction part in the text.
    EXPECT_NE(readAll(file).find("7.0"), std::string::npos);
    // Values without a stored form are dropped rather than failing the whole file.
    auto withNull = UserDefaults::decode(R"({"a": null, "b": [1, null, 2], "big": 18446744073709551615})");
    ASSERT_TRUE(withNull.ok());
    // The null under a is dropped, as is the one inside the list, which leaves [1, 2].
    EXPECT_EQ(withNull->count("a"), 0u);
    EXPECT_TRUE(UserDefaults::encode(*withNull).ok()) << "whatever loads must be writable again";
    // 1e999 overflows a double, and that fails the whole decode, unlike null.
    EXPECT_FALSE(UserDefaults::decode(R"({"inf": 1e999})").ok()) << "an overflowing real is no value at all";
    EXPECT_EQ(withNull->at("b"), DefaultsValue(DefaultsValue::List{int64_t(1), int64_t(2)}));
    // 18446744073709551615 is 2^64 - 1, beyond int64, so it loads as a real instead of failing.
    EXPECT_TRUE(withNull->at("big").isReal());
}

// The file must stay what earlier releases wrote and read: the text written is byte for
// byte the generic indented JSON form of the values.
TEST(UserDefaultsTest, FileTextIsExactlyTheIndentedJsonOfTheValues)
{
    const DefaultsValue::Dictionary record{{"id", "1700000000.123456"},   {"prompt", "a \"lighthouse\"\\ at dusk"},
                                           {"strength", 0.5},             {"scale", int64_t(7)},
                                           {"seed", int64_t(-1)},         {"width", 512.0}};
    // Includes control characters, an embedded NUL, non-ASCII text, escapes inside a key, empty
    // and nested lists and dictionaries, and a range of reals, so escaping, number form and
    // indentation are compared across many shapes.
    const UserDefaults::Dictionary values{
        {"ev", true},
        {"didRate", false},
        {"historyData", DefaultsValue::List{record, record, DefaultsValue::Dictionary{}}},
        {"reals", DefaultsValue::List{0.1, -0.0, 1.0, 1e300, 5e-324, 1e-5, 1e16, 123456.789, -2.5e-7,
                                      9007199254740993.0}},
        {"wholes", DefaultsValue::List{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                       int64_t(0)}},
        {"texts", DefaultsValue::List{"", "plain", "tab\there", std::string("nul\0in", 6), "\x01\x1f\x7f",
                                      "Ünïcode ✨", "line\nbreak\r", "quote\" back\\ slash /"}},
        {"key \"with\" ✨ escapes\n", int64_t(1)},
        {"nested", DefaultsValue::List{DefaultsValue::List{}, DefaultsValue::List{DefaultsValue::List{int64_t(1)}},
                                       DefaultsValue::Dictionary{{"w", DefaultsValue::Dictionary{}}}}},
        {"emptyList", DefaultsValue::List{}},
    };
    // The expected text comes from the generic indented writer. encode must match it exactly and
    // add one final newline.
    auto generic = writeIndentedJson(*DefaultsValue(values).toJson());
    ASSERT_TRUE(generic.ok());
    auto encoded = UserDefaults::encode(values);
    ASSERT_TRUE(encoded.ok()) << encoded.error().message;
    EXPECT_EQ(*encoded, *generic + "\n");
    // An empty dictionary encodes as {} followed by a newline.
    EXPECT_EQ(UserDefaults::encode({}).value(), "{}\n");

    // What set() writes is the same text.
    TempDir dir;
    UserDefaults d(dir.path() / "defaults.json");
    // Each set rewrites the whole file, so after the last one the file holds exactly the encoded
    // text.
    for (const auto& [key, value] : values)
        ASSERT_TRUE(d.set(key, value).ok()) << key;
    EXPECT_EQ(readAll(d.file()), *encoded);
    auto decoded = UserDefaults::decode(*encoded);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, values);
}

TEST(UserDefaultsTest, ValuesWithoutAStoredFormAreRefusedWithWhereTheyAre)
{
    struct Case {
        std::string name;
        UserDefaults::Dictionary values;
        std::string where; // part of the message
    };
    // Bytes 0xFF and 0xFE never occur in UTF-8, so this string is refused both as a value and as a
    // key.
    const std::string badUtf8 = "bad \xff\xfe text";
    const std::vector<Case> cases = {
        {"nan", {{"a", std::numeric_limits<double>::quiet_NaN()}}, "\"a\""},
        {"nested infinity",
         {{"historyData", DefaultsValue::List{DefaultsValue::Dictionary{{"strength", HUGE_VAL}}}}},
         "\"strength\""},
        {"text not UTF-8", {{"prompt", badUtf8}}, "UTF-8"},
        {"key not UTF-8", {{badUtf8, true}}, "UTF-8"},
    };
    for (const auto& c : cases) {
        auto encoded = UserDefaults::encode(c.values);
        ASSERT_FALSE(encoded.ok()) << c.name;
        // The message names the key that holds the bad value, even inside a list and a dictionary,
        // or it mentions UTF-8.
        EXPECT_NE(encoded.error().message.find(c.where), std::string::npos) << c.name << ": " << encoded.error().message;
    }
}

TEST(UserDefaultsTest, AnUnchangedValueIsNotWrittenAgainAndReadersKeepWhatTheyRead)
{
    TempDir dir;
    UserDefaults d(dir.path() / "defaults.json");
    int writes = 0;
    // Counts calls but still writes for real, so the file can be reloaded and checked.
    d.setWriter([&writes](const fs::path& p, std::string_view bytes) {
        ++writes;
        return writeFileAtomically(p, bytes);
    });
    const DefaultsValue::List history{DefaultsValue::Dictionary{{"id", "1"}, {"strength", 0.0}}};
    ASSERT_TRUE(d.set("historyData", history).ok());
    ASSERT_TRUE(d.set("historyData", history).ok());
    // The second set finds an equal value already in memory and skips the writer.
    EXPECT_EQ(writes, 1);

    // Equal as numbers but not as stored: -0.0 must reach the file.
    const auto before = d.sharedValue("historyData");
    // -0.0 == 0.0 holds, so the change check must look at the stored form. This set differs and is
    // written.
    const DefaultsValue::List negativeZero{DefaultsValue::Dictionary{{"id", "1"}, {"strength", -0.0}}};
    ASSERT_TRUE(d.set("historyData", negativeZero).ok());
    EXPECT_EQ(writes, 2);
    ASSERT_TRUE(d.set("ev", int64_t(1)).ok());
    ASSERT_TRUE(d.set("ev", 1.0).ok()) << "a real is another value than the whole number";
    // Whole 1 followed by real 1.0 counts as two changes, so they are writes 3 and 4.
    EXPECT_EQ(writes, 4);
    const auto strength = UserDefaults(d.file()).listValue("historyData")->at(0).asDictionary()->at("strength");
    EXPECT_TRUE(std::signbit(*strength.asReal()));
    EXPECT_TRUE(UserDefaults(d.file()).realValue("ev").has_value());

    // A value handed out before the change stays as it was read.
    ASSERT_NE(before, nullptr);
    // The pointer taken before the change still shows the 0.0 history, so a later set does not
    // change a value already handed out.
    EXPECT_EQ(*before, DefaultsValue(history));
    EXPECT_FALSE(std::signbit(*before->asList()->at(0).asDictionary()->at("strength").asReal()));
    // A key that is absent gives nullptr.
    EXPECT_EQ(d.sharedValue("missing"), nullptr);

    // After a failed write the memory still holds the old value, so the same new value
    // is written when asked again.
    d.setWriter([](const fs::path&, std::string_view) { return Status::failure("disk full", 28); });
    EXPECT_FALSE(d.set("historyData", history).ok());
    d.setWriter([&writes](const fs::path& p, std::string_view bytes) {
        ++writes;
        return writeFileAtomically(p, bytes);
    });
    ASSERT_TRUE(d.set("historyData", history).ok());
    // Memory still held the -0.0 list after the failed write, so this set differs from it and
    // becomes write 5.
    EXPECT_EQ(writes, 5);
    EXPECT_EQ(UserDefaults(d.file()).listValue("historyData"), history);
}

TEST(UserDefaultsTest, StandardStoreLivesInTheDataFolderFromTheEnvironment)
{
    TempDir dir;
    test::ScopedEnv dataHome("QUILLMERE_DATA_HOME", dir.path().string());
    UserDefaults& d = UserDefaults::standard();
    // The standard store's file is defaults.json directly inside the folder named by the data-home
    // variable.
    EXPECT_EQ(d.file(), dir.path() / "defaults.json");
    ASSERT_TRUE(d.set("ev", true).ok());
    // Written through to that file: another reader of it sees the value.
    EXPECT_EQ(UserDefaults(dir.path() / "defaults.json").boolValue("ev"), true);
}

} // namespace
} // namespace qm
