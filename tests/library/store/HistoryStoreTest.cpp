/*
 * Tests HistoryStore, which keeps the history as record dictionaries under kDefaultsKey in
 * UserDefaults and the pictures as JPEG files in a folder. Saving writes pictures before storing
 * the list and deletes files no record names. Loading reads the list, skips records it cannot use,
 * and returns pictures that read their pixels on first use. The fixture pairs a temp-dir
 * UserDefaults with a store on a nested folder. Helpers make test pictures, stored-format records
 * and notification counts. Further tests cover reload caching, start-up through Model, failing
 * writes, an oversized defaults file and tracking of lazy pictures.
 */
#include "library/store/HistoryStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "library/store/Model.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;
using HistoryMap = DiscoverValue::HistoryMap;
using Value = DiscoverValue::Value;

Picture solid(double w, double h, double gray = 0.5)
{
    return Picture::draw(Size{w, h}, 1.0, [gray](cairo_t* cr) {
        cairo_set_source_rgb(cr, gray, 0.3, 1 - gray);
        cairo_paint(cr);
    });
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes, so two reads compare byte for byte.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

DiscoverValue::HistoryItem makeItem(const std::string& prompt, bool withInput, double gray = 0.5)
{
    auto value = std::make_shared<Value>();
    value->setPrompt(prompt);
    value->seedNumber = 4711;
    value->step = 40;
    value->imageStrength = 0.8;
    // Per the checks below, index 2 stores width 384 and index 1 stores height 320.
    value->imageSize.first->indexSelect = 2;
    value->imageSize.second->indexSelect = 1;
    if (withInput)
        value->imageInput = solid(20, 10, gray);
    return {solid(32, 24, gray), value};
}

// Returns how many times the named notification is posted while body runs; count is captured by
// reference, so it is read only after body returns.
int postsOf(std::string_view name, const std::function<void()>& body)
{
    int count = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(std::string(name), [&](const Notification&) { ++count; });
    body();
    return count;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    // Several levels deep so that loadHistory must create the missing folders itself.
    fs::path folder() const { return dir.path() / "docs" / "Quillmere" / "ArtImages"; }
    DefaultsValue::List storedRecords() const
    {
        return defaults.listValue(HistoryStore::kDefaultsKey).value_or(DefaultsValue::List{});
    }
    // A record with all eleven stored keys and the types a save writes; tests change one field at
    // a time from this.
    DefaultsValue::Dictionary record(const std::string& id, const std::string& out, const std::string& in)
    {
        return DefaultsValue::Dictionary{
            {"id", id},          {"outputImage", out}, {"inputImage", in}, {"prompt", "p " + id},
            {"strength", 0.4},   {"scale", 9},         {"num_inference_steps", 25},
            {"seed", 12},        {"scheduler", "ddim"}, {"width", 384},     {"height", 320},
        };
    }
    void writePicture(const std::string& name, double gray = 0.5)
    {
        ASSERT_TRUE(solid(16, 16, gray).writeJPEG(folder() / name));
    }

    test::TempDir dir;
    UserDefaults defaults{dir.path() / "defaults.json"};
    HistoryStore store{folder(), defaults};
};

TEST_F(HistoryStoreTest, NothingStoredLoadsEmptyAndOnlyMakesTheFolders)
{
    EXPECT_TRUE(store.loadHistory().empty());
    // Loading with nothing stored creates the folder but writes no file and no key.
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_TRUE(filesIn(folder()).empty());
    EXPECT_FALSE(defaults.value(HistoryStore::kDefaultsKey));
}

TEST_F(HistoryStoreTest, SavesTheRecordFormatAndLoadsItBackLazily)
{
    HistoryMap history;
    history.emplace("1700000000.5", makeItem("with input", true, 0.2));
    history.emplace("1700000001.25", makeItem("no input", false, 0.7));
    ASSERT_TRUE(store.saveHistory(history));

    // An uppercase version-4 UUID followed by ".jpeg".
    const std::regex uuidName("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.jpeg$");
    auto records = storedRecords();
    ASSERT_EQ(records.size(), 2u);
    std::set<std::string> expectedFiles;
    for (const auto& entry : records) {
        const auto& r = *entry.asDictionary();
        std::set<std::string> keys;
        for (const auto& [key, _] : r)
            keys.insert(key);
        EXPECT_EQ(keys, (std::set<std::string>{"id", "outputImage", "inputImage", "prompt", "strength", "scale",
                                               "num_inference_steps", "seed", "scheduler", "width", "height"}));
        // Strength is stored as a real and the other numbers as integers; later tests show which
        // other types loading accepts.
        EXPECT_TRUE(r.at("strength").isReal());
        for (const char* whole : {"scale", "num_inference_steps", "seed", "width", "height"})
            EXPECT_TRUE(r.at(whole).isInteger()) << whole;
        EXPECT_EQ(*r.at("width").asInteger(), 384);
        EXPECT_EQ(*r.at("height").asInteger(), 320);
        const std::string& out = *r.at("outputImage").asString();
        const std::string& in = *r.at("inputImage").asString();
        EXPECT_TRUE(std::regex_match(out, uuidName)) << out;
        EXPECT_TRUE(std::regex_match(in, uuidName)) << in;
        expectedFiles.insert(out);
        // Only the record with an input has an input file; the other still gets an input name, but
        // nothing is written under it.
        if (*r.at("id").asString() == "1700000000.5")
            expectedFiles.insert(in);
        else
            EXPECT_FALSE(fs::exists(folder() / in)) << "the input name is reserved, no file";
    }
    EXPECT_EQ(filesIn(folder()), expectedFiles);

    HistoryMap loaded = store.loadHistory();
    ASSERT_EQ(loaded.size(), 2u);
    for (const auto& [id, item] : history) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(loaded.contains(id));
        const auto& back = loaded.at(id);
        EXPECT_EQ(back.value->info().second, item.value->info().second);
        EXPECT_EQ(back.image.size(), item.image.size());
        EXPECT_FALSE(back.image.isDecoded()) << "pixels are read on first use";
        EXPECT_EQ(back.value->imageInput.has_value(), item.value->imageInput.has_value());
    }
    // The input was made with gray 0.2, so red is about 51.
    auto px = loaded.at("1700000000.5").value->imageInput->pixel(3, 3);
    EXPECT_NEAR(px.r, 51, 3);
}

TEST_F(HistoryStoreTest, LoadingSkipsWhatItCannotUse)
{
    writePicture("out-a.jpeg");
    writePicture("out-b.jpeg", 0.9);
    writePicture("in-a.jpeg");
    // A file that does not decode as a picture.
    std::ofstream(folder() / "broken.jpeg") << "not a picture";

    // The first three variants are dropped whole when loading: text for a number, a missing key,
    // and a real where an integer is needed.
    auto seedAsText = record("seed-text", "out-a.jpeg", "x");
    seedAsText["seed"] = "12";
    auto noScheduler = record("no-scheduler", "out-a.jpeg", "x");
    noScheduler.erase("scheduler");
    auto realScale = record("real-scale", "out-a.jpeg", "x");
    realScale["scale"] = 9.0;
    // Integer strength and real width are both accepted, unlike the variants above.
    auto wholeStrength = record("whole-strength", "out-a.jpeg", "in-a.jpeg");
    wholeStrength["strength"] = 1;
    auto oddSize = record("odd-size", "out-a.jpeg", "missing.jpeg");
    oddSize["width"] = 384.2;
    oddSize["height"] = 300;

    // Ten records in all: three malformed, one with a missing output, one escaping the folder, and
    // five that load under four ids.
    DefaultsValue::List list{
        seedAsText,
        noScheduler,
        realScale,
        record("output-gone", "gone.jpeg", "in-a.jpeg"),
        record("escapes", "../../defaults.json", "x"),
        record("undecodable", "broken.jpeg", "broken.jpeg"),
        wholeStrength,
        oddSize,
        record("twice", "out-a.jpeg", "x"),
        record("twice", "out-b.jpeg", "x"),
    };
    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), list));

    int posts = 0;
    HistoryMap loaded;
    // Seven posts: the ten records minus the three malformed ones, because the prompt is set
    // before the files are checked.
    posts = postsOf(PROMPT_CHANGE_NOTIFICATION, [&] { loaded = store.loadHistory(); });
    std::set<std::string> ids;
    for (const auto& [id, _] : loaded)
        ids.insert(id);
    EXPECT_EQ(ids, (std::set<std::string>{"undecodable", "whole-strength", "odd-size", "twice"}));
    // The prompt is assigned for every well-formed record, before its files are looked at.
    EXPECT_EQ(posts, 7);

    // An output that does not decode still keeps its record, but with an empty picture.
    EXPECT_TRUE(loaded.at("undecodable").image.isEmpty());
    EXPECT_FALSE(loaded.at("undecodable").value->imageInput) << "an input that does not decode is none";
    EXPECT_EQ(loaded.at("whole-strength").value->imageStrength, 1.0);
    EXPECT_TRUE(loaded.at("whole-strength").value->imageInput);
    const auto& odd = *loaded.at("odd-size").value;
    // Width 384.2 is within 0.5 of 384, so that entry is chosen.
    EXPECT_EQ(odd.selectedWidth(), 384);
    EXPECT_EQ(odd.selectedHeight(), 256) << "nothing within 0.5 of 300: the first entry";
    EXPECT_FALSE(odd.imageInput);
    // Both "twice" records name different outputs; the red of 0.9 gray (about 230) shows the
    // second replaced the first.
    EXPECT_NEAR(loaded.at("twice").image.pixel(1, 1).r, 230, 3) << "the later record wins";
    const auto& v = *loaded.at("twice").value;
    EXPECT_EQ(v.prompt(), "p twice");
    EXPECT_EQ(v.promptStrength, 9);
    EXPECT_EQ(v.step, 25);
    EXPECT_EQ(v.seedNumber, 12);
    EXPECT_EQ(v.sampling, "ddim");
    EXPECT_EQ(v.imageStrength, 0.4);

    // Anything that is not a list of records loads as nothing.
    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), DefaultsValue::List{record("a", "out-a.jpeg", "x"), 3}));
    // A single entry that is not a record makes the whole list load as empty, and so does a plain
    // string.
    EXPECT_TRUE(store.loadHistory().empty());
    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), "historyData"));
    EXPECT_TRUE(store.loadHistory().empty());
}

// A JPEG whose header is sound and whose entropy-coded data is not: the size reads, the
// pixels never decode.
std::vector<std::uint8_t> jpegWithCorruptBody()
{
    // Sixteen 16-pixel squares in a 4×4 grid with varied colours give a real entropy-coded body;
    // quality 100 keeps it large.
    Picture pattern = Picture::draw(Size{64, 64}, 1.0, [](cairo_t* cr) {
        for (int i = 0; i < 16; ++i) {
            cairo_set_source_rgb(cr, (i % 4) / 3.0, (i / 4) / 3.0, 0.5);
            cairo_rectangle(cr, (i % 4) * 16, (i / 4) * 16, 16, 16);
            cairo_fill(cr);
        }
    });
    auto bytes = *pattern.jpegData(100);
    // Searches from index 2, after the start-of-image marker, for the start-of-scan marker 0xFF
    // 0xDA.
    std::size_t sos = 0;
    for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            sos = i;
            break;
        }
    EXPECT_GT(sos, 0u);
    // The two-byte big-endian scan header length counts its own bytes, so scan is the first
    // entropy-coded byte: with sos at 600 and a length of 12, scan is 614. The loop then
    // overwrites about the middle third of that data with FF 00 pairs; with 3014 bytes and scan at
    // 14, writing runs from 1014 while i + 4 < 2014.
    std::size_t scan = sos + 2 + (bytes[sos + 2] << 8 | bytes[sos + 3]);
    // Stuffed 0xFF bytes make runs of one bits, which no Huffman code may be.
    for (std::size_t i = scan + (bytes.size() - scan) / 3; i + 4 < bytes.size() - (bytes.size() - scan) / 3; i += 2)
        bytes[i] = 0xFF, bytes[i + 1] = 0x00;
    return bytes;
}

TEST_F(HistoryStoreTest, AnInputWhoseBodyIsCorruptLoadsAsNone)
{
    writePicture("out.jpeg");
    writePicture("in-good.jpeg", 0.2);
    const auto corrupt = jpegWithCorruptBody();
    // Decoding the bytes fails while reading the file succeeds, which is why the store cannot
    // judge an input by opening it alone.
    ASSERT_TRUE(Picture::decode(std::span(corrupt.data(), corrupt.size())).ok() == false);
    std::ofstream(folder() / "in-corrupt.jpeg", std::ios::binary)
        .write(reinterpret_cast<const char*>(corrupt.data()), std::streamsize(corrupt.size()));
    ASSERT_TRUE(Picture::fromFile(folder() / "in-corrupt.jpeg").ok()) << "the header alone reads";

    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey),
                             DefaultsValue::List{record("corrupt", "out.jpeg", "in-corrupt.jpeg"),
                                                 record("good", "out.jpeg", "in-good.jpeg")}));
    HistoryMap loaded = store.loadHistory();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_FALSE(loaded.at("corrupt").value->imageInput) << "a picture request must not upload a blank input";
    ASSERT_TRUE(loaded.at("good").value->imageInput);
    EXPECT_NE(loaded.at("good").value->imageInput->bitmap(), nullptr);
    // Applying the record's settings gives the settings object no input either.
    auto [input, info] = loaded.at("corrupt").value->info();
    Value current;
    current.isQuick = false;
    // Applied with no input, the settings object falls back to the text variant.
    current.apply(info, input);
    EXPECT_EQ(current.variant(), Value::Variant::text);
}

// After record 1's files are deleted, both held pictures still give their pixels, while record 2's
// pictures are still not decoded.
TEST_F(HistoryStoreTest, PicturesHeldBeyondTheirRecordKeepTheirPixelsWhenTheFilesGo)
{
    HistoryMap history;
    history.emplace("1", makeItem("deleted later", true, 0.2));
    history.emplace("2", makeItem("stays", true, 0.9));
    ASSERT_TRUE(store.saveHistory(history));
    HistoryMap loaded = store.loadHistory();

    // What the settings screen took from record 1 (as `apply` does) and the result
    // viewer still shows, before the record is deleted.
    Value current;
    // Takes the settings and input picture the way the settings screen does, before the record
    // goes.
    auto [input, info] = loaded.at("1").value->info();
    current.apply(info, input);
    Picture shown = loaded.at("1").image;
    ASSERT_TRUE(current.imageInput);
    ASSERT_FALSE(shown.isDecoded());
    // The lazy pictures remember their file paths, which lets the test check that the save deleted
    // them.
    const fs::path inputFile = *current.imageInput->sourcePath();
    const fs::path outputFile = *shown.sourcePath();

    loaded.erase("1");
    ASSERT_TRUE(store.saveHistory(loaded));
    // Saving without record 1 deletes its input and output files.
    EXPECT_FALSE(fs::exists(inputFile));
    EXPECT_FALSE(fs::exists(outputFile));

    ASSERT_NE(current.imageInput->bitmap(), nullptr);
    EXPECT_NEAR(current.imageInput->pixel(3, 3).r, 51, 3);
    ASSERT_NE(shown.bitmap(), nullptr);
    EXPECT_NEAR(shown.pixel(3, 3).r, 51, 3);
    // The record that stays is still read on first use only.
    EXPECT_FALSE(loaded.at("2").image.isDecoded());
    // Keeping record 1's pictures alive did not force record 2's to decode.
    EXPECT_FALSE(loaded.at("2").value->imageInput->isDecoded());

    // Kept again later, the input is written anew from the pixels in memory.
    auto kept = std::make_shared<Value>();
    // The settings and input picture from the deleted record go into a new record, so the save
    // must write its files from memory.
    kept->apply(info, current.imageInput);
    loaded.emplace("3", DiscoverValue::HistoryItem{shown, kept});
    ASSERT_TRUE(store.saveHistory(loaded));
    HistoryMap again = store.loadHistory();
    ASSERT_TRUE(again.at("3").value->imageInput);
    EXPECT_NEAR(again.at("3").value->imageInput->pixel(3, 3).r, 51, 3);
    EXPECT_NEAR(again.at("3").image.pixel(3, 3).r, 51, 3);
}

TEST_F(HistoryStoreTest, RepeatedLoadsWatchOnlyThePicturesSomeoneStillHolds)
{
    HistoryMap history;
    history.emplace("1", makeItem("one", true, 0.2));
    history.emplace("2", makeItem("two", false, 0.6));
    ASSERT_TRUE(store.saveHistory(history));
    // Three lazy pictures per load: two outputs and one input.
    for (int i = 0; i < 5; ++i)
        (void)store.loadHistory();
    // Each load makes three lazy pictures; after six loads only the three of the load still held
    // are watched, so dropped loads are forgotten.
    HistoryMap held = store.loadHistory();
    EXPECT_EQ(store.watchedPictureCount(), 3u);

    // A picture kept beyond its load stays watched; the rest of that load does not.
    Picture kept = held.at("1").image;
    // Only kept now holds a picture from that load.
    held.clear();
    (void)store.loadHistory();
    (void)store.loadHistory();
    // Three from the latest load plus the one kept picture.
    EXPECT_EQ(store.watchedPictureCount(), 1u + 3u);
    // Decoded, it needs its file no more.
    ASSERT_NE(kept.bitmap(), nullptr);
    (void)store.loadHistory();
    // Once kept has decoded, it no longer needs watching, so only the latest load's three remain.
    EXPECT_EQ(store.watchedPictureCount(), 3u);
}

TEST_F(HistoryStoreTest, SavingDeletesOnlyUnreferencedFiles)
{
    HistoryMap history;
    history.emplace("1", makeItem("one", true));
    history.emplace("2", makeItem("two", false));
    ASSERT_TRUE(store.saveHistory(history));
    // A stray file and a subfolder that no record names.
    std::ofstream(folder() / "by-hand.txt") << "stray";
    fs::create_directory(folder() / "sub");

    HistoryMap loaded = store.loadHistory();
    const auto kept = filesIn(folder());
    // A record whose output file vanished disappears at the next load and save.
    fs::remove(*loaded.at("2").image.sourcePath());
    // With its output file gone, record 2 is dropped by this load.
    loaded = store.loadHistory();
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_TRUE(store.saveHistory(loaded));
    EXPECT_EQ(storedRecords().size(), 1u);
    auto files = filesIn(folder());
    EXPECT_FALSE(files.contains("by-hand.txt"));
    // Only files are deleted; subfolders stay.
    EXPECT_TRUE(files.contains("sub")) << "folders are not files";
    files.erase("sub");
    // What remains is exactly the one record's output and input file.
    auto r = *storedRecords()[0].asDictionary();
    EXPECT_EQ(files, (std::set<std::string>{*r.at("outputImage").asString(), *r.at("inputImage").asString()}));
}

TEST_F(HistoryStoreTest, UnchangedPicturesKeepTheirFilesAndBytes)
{
    HistoryMap history;
    history.emplace("1", makeItem("one", true));
    ASSERT_TRUE(store.saveHistory(history));
    auto first = *storedRecords()[0].asDictionary();
    const std::string outName = *first.at("outputImage").asString();
    const std::string inName = *first.at("inputImage").asString();
    const std::string outBytes = readFile(folder() / outName);
    // The write time shows whether the file was written again, not just whether its name stayed
    // the same.
    const auto outTime = fs::last_write_time(folder() / outName);

    // The same in-memory picture saved again is not encoded again.
    ASSERT_TRUE(store.saveHistory(history));
    // Saving the same in-memory picture again reuses its file name.
    EXPECT_EQ(*storedRecords()[0].asDictionary()->at("outputImage").asString(), outName);
    EXPECT_EQ(fs::last_write_time(folder() / outName), outTime);

    // Nor is a picture read back from its file, when a new result joins it.
    HistoryMap loaded = store.loadHistory();
    // A lazily loaded picture joins a new one; saving must reuse its file without decoding it.
    loaded.emplace("2", makeItem("two", false, 0.9));
    ASSERT_TRUE(store.saveHistory(loaded));
    auto records = storedRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& entry : records) {
        const auto& r = *entry.asDictionary();
        if (*r.at("id").asString() != "1")
            continue;
        EXPECT_EQ(*r.at("outputImage").asString(), outName);
        EXPECT_EQ(*r.at("inputImage").asString(), inName);
    }
    EXPECT_EQ(readFile(folder() / outName), outBytes);
    EXPECT_EQ(fs::last_write_time(folder() / outName), outTime);
    EXPECT_FALSE(loaded.at("1").image.isDecoded()) << "saving did not need the pixels";
}

// A failed list write must leave the stored list and every existing file as they were, and the
// next good save reuses the pictures the failed save wrote.
TEST_F(HistoryStoreTest, AFailedListWriteLosesNothing)
{
    HistoryMap history;
    history.emplace("1", makeItem("one", false));
    ASSERT_TRUE(store.saveHistory(history));
    const auto before = filesIn(folder());
    const auto storedBefore = storedRecords();

    // The process "dies" between writing the pictures and storing the list.
    defaults.setWriter([](const fs::path&, std::string_view) { return Status(Error{"disk full"}); });
    history.emplace("2", makeItem("two", true, 0.1));
    // The picture files of record 2 are written first; only the list write fails.
    EXPECT_FALSE(store.saveHistory(history));
    // The stored list still holds only record 1.
    EXPECT_EQ(storedRecords(), storedBefore);
    for (const auto& name : before)
        EXPECT_TRUE(fs::exists(folder() / name)) << name;
    UserDefaults reopened(dir.path() / "defaults.json");
    HistoryStore restarted(folder(), reopened);
    HistoryMap afterCrash = restarted.loadHistory();
    ASSERT_EQ(afterCrash.size(), 1u);
    EXPECT_EQ(afterCrash.at("1").image.size(), (Size{32, 24}));
    // A restarted store still loads record 1 with its pixels.
    EXPECT_TRUE(afterCrash.at("1").image.bitmap() != nullptr);

    // Once the store works again, the next save keeps the files it already wrote.
    defaults.setWriter([](const fs::path& path, std::string_view bytes) { return writeFileAtomically(path, bytes); });
    // The folder now also holds the files the failed save wrote for record 2.
    const auto orphans = filesIn(folder());
    ASSERT_TRUE(store.saveHistory(history));
    EXPECT_EQ(storedRecords().size(), 2u);
    // Those files are reused, so the folder is unchanged after the save.
    EXPECT_EQ(filesIn(folder()), orphans) << "nothing re-encoded, nothing stray";
}

// reloadHistory serves copies of the last load without reading defaults until the next save.
TEST_F(HistoryStoreTest, ReloadingHandsOutTheLastLoadWithoutTheDiskUntilTheNextSave)
{
    HistoryMap history;
    history.emplace("1", makeItem("one", true, 0.2));
    history.emplace("2", makeItem("two", false, 0.9));
    ASSERT_TRUE(store.saveHistory(history));
    HistoryMap loaded = store.loadHistory();

    // Changed behind the store's back: a reload still gives what was loaded.
    const auto storedBefore = storedRecords();
    // The stored list is emptied behind the store's back; the reload must ignore it.
    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), DefaultsValue::List{}));
    HistoryMap again;
    int posts = postsOf(PROMPT_CHANGE_NOTIFICATION, [&] { again = store.reloadHistory(); });
    EXPECT_EQ(posts, 2) << "announced once per record, as loading does";
    ASSERT_EQ(again.size(), 2u);
    for (const auto& [id, item] : loaded) {
        SCOPED_TRACE(id);
        const auto& back = again.at(id);
        // Each reload makes new settings objects but shares the same pictures.
        EXPECT_NE(back.value.get(), item.value.get()) << "fresh settings objects";
        EXPECT_EQ(back.value->info().second, item.value->info().second);
        EXPECT_TRUE(back.image.isSameAs(item.image));
        EXPECT_EQ(back.value->imageInput.has_value(), item.value->imageInput.has_value());
    }
    // Puts the original list back so the next save starts from it.
    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), storedBefore));

    // After a save the disk is read again.
    again.erase("2");
    // After this save, reloadHistory reads the disk again, so the empty list below loads as empty.
    ASSERT_TRUE(store.saveHistory(again));
    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), DefaultsValue::List{}));
    EXPECT_TRUE(store.reloadHistory().empty());
}

// Model's constructor reads the history once; later assignments use the cached reload instead of
// the disk.
TEST_F(HistoryStoreTest, StartUpReadsTheHistoryOnceAndStoresWhatItFound)
{
    HistoryMap history;
    history.emplace("1", makeItem("one", true, 0.2));
    history.emplace("2", makeItem("two", false, 0.9));
    ASSERT_TRUE(store.saveHistory(history));
    const auto before = storedRecords();
    const auto filesBefore = filesIn(folder());

    UserDefaults reopened(dir.path() / "defaults.json");
    HistoryStore launched(folder(), reopened);
    Artwork artwork(dir.path());
    // Building the Model performs the one read from disk.
    Model model(Catalogue(), launched, artwork); // the one read
    auto& info = model.discover->historyInfo;
    // Files gone after the first read show that the later assignments do not read again.
    fs::rename(folder(), dir.path() / "away");
    // With the folder moved away, this assignment still gets both records and posts no update, as
    // the first change only sets up.
    int updates = postsOf(HistoryStore::kUpdateNotification, [&] { info.assign(launched.reloadHistory()); });
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(info.size(), 2u);
    fs::rename(dir.path() / "away", folder());
    int prompts = 0;
    // The second assignment saves, posting one update and one prompt change per record.
    updates = postsOf(HistoryStore::kUpdateNotification, [&] {
        prompts = postsOf(PROMPT_CHANGE_NOTIFICATION, [&] { info.assign(launched.reloadHistory()); });
    });
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(prompts, 2);
    // The save that follows keeps every name and file: nothing new is written.
    auto byId = [](const DefaultsValue::List& list) {
        // Records are compared by id because the stored order can differ between saves.
        std::map<std::string, DefaultsValue> out;
        for (const auto& r : list)
            out.emplace(*r.asDictionary()->at("id").asString(), r);
        return out;
    };
    EXPECT_EQ(byId(reopened.listValue(HistoryStore::kDefaultsKey).value_or(DefaultsValue::List{})), byId(before));
    EXPECT_EQ(filesIn(folder()), filesBefore);
}

TEST_F(HistoryStoreTest, ADefaultsFileOverTheSizeCapIsSetAsideNotOverwritten)
{
    HistoryMap history;
    history.emplace("1", makeItem("one", false));
    ASSERT_TRUE(store.saveHistory(history));
    // The stored history, then (sparse) zero bytes that take the file past the cap.
    const fs::path file = dir.path() / "big" / "defaults.json";
    // A copy in its own folder, so the file set aside can be found as the only other entry there.
    fs::create_directories(file.parent_path());
    fs::copy_file(dir.path() / "defaults.json", file);
    // One byte over the cap; resize_file pads with zero bytes.
    const std::uintmax_t size = UserDefaults::kMaxFileBytes + 1;
    fs::resize_file(file, size);

    UserDefaults big(file);
    HistoryStore bigStore(folder(), big);
    // An oversized file loads as nothing and is moved aside under another name.
    EXPECT_TRUE(bigStore.loadHistory().empty());
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path() != file)
            aside.push_back(entry.path());
    // The file set aside keeps its full size.
    ASSERT_EQ(aside.size(), 1u) << "the oversized file is kept aside";
    EXPECT_EQ(fs::file_size(aside[0]), size);
    // Saving starts a new defaults file and leaves the one set aside untouched.
    ASSERT_TRUE(bigStore.saveHistory(history));
    EXPECT_EQ(fs::file_size(aside[0]), size) << "saving starts a new file beside it";
    EXPECT_EQ(UserDefaults(file).listValue(HistoryStore::kDefaultsKey)->size(), 1u);
}

TEST_F(HistoryStoreTest, PromptsOutsideAsciiComeBackUnchanged)
{
    const std::string prompt = "Fuchs im Schnee – 雪の中の狐, \"quoted\" \\ 🦊👨‍👩‍👧 é";
    HistoryMap history;
    history.emplace("1700000000.5", makeItem(prompt, false));
    ASSERT_TRUE(store.saveHistory(history));
    UserDefaults reopened(dir.path() / "defaults.json");
    // A fresh store and defaults read the prompt from disk, not from memory.
    HistoryMap loaded = HistoryStore(folder(), reopened).loadHistory();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.at("1700000000.5").value->prompt(), prompt);
}

// The first assignment only sets the store up; each later change saves once and posts one update.
TEST_F(HistoryStoreTest, FirstChangeOnlySetsUpLaterChangesSaveAndPostOnce)
{
    Artwork artwork(dir.path());
    Model model(Catalogue(), store, artwork);
    auto& history = model.discover->historyInfo;
    int posts = postsOf(HistoryStore::kUpdateNotification, [&] { history.assign(store.loadHistory()); });
    EXPECT_EQ(posts, 0);
    // isSetUp is true after the first change, yet nothing is written.
    EXPECT_TRUE(store.isSetUp());
    EXPECT_FALSE(defaults.value(HistoryStore::kDefaultsKey)) << "the first change writes nothing";

    // The second assignment, of an empty history, saves and stores an empty list.
    posts = postsOf(HistoryStore::kUpdateNotification, [&] { history.assign(store.loadHistory()); });
    EXPECT_EQ(posts, 1);
    ASSERT_TRUE(defaults.listValue(HistoryStore::kDefaultsKey));
    EXPECT_TRUE(storedRecords().empty()) << "an empty history is stored as an empty list";

    // Inserting and then removing a record each post once and store the list.
    posts = postsOf(HistoryStore::kUpdateNotification, [&] { history.insert("42.5", makeItem("kept", false)); });
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(storedRecords().size(), 1u);
    posts = postsOf(HistoryStore::kUpdateNotification, [&] { history.remove("42.5"); });
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(storedRecords().empty());
    // Removing the last record also deletes its file.
    EXPECT_TRUE(filesIn(folder()).empty());
}

TEST_F(HistoryStoreTest, TheHookKeepsHowItsLastSaveEnded)
{
    Artwork artwork(dir.path());
    Model model(Catalogue(), store, artwork);
    auto& history = model.discover->historyInfo;
    history.assign({});
    // No save has run yet, and the status is ok.
    EXPECT_TRUE(store.lastSaveStatus().ok()) << "nothing saved yet";

    // The list cannot be stored.
    defaults.setWriter([](const fs::path&, std::string_view) { return Status(Error{"disk full"}); });
    // The insert saves through the hook, and the failed list write shows in lastSaveStatus.
    history.insert("1", makeItem("lost", false));
    EXPECT_FALSE(store.lastSaveStatus().ok());

    defaults.setWriter([](const fs::path& path, std::string_view bytes) { return writeFileAtomically(path, bytes); });
    history.insert("2", makeItem("kept", false));
    EXPECT_TRUE(store.lastSaveStatus().ok());
    // Both records are stored, including the one whose save failed.
    EXPECT_EQ(storedRecords().size(), 2u) << "the next save writes what the failed one could not";
}

TEST_F(HistoryStoreTest, APictureThatCannotBeWrittenFailsTheSave)
{
    // A file where the picture folder should be: no picture can go there, even for root.
    fs::path blocked = dir.path() / "blocked";
    { std::ofstream(blocked) << "in the way"; }
    // Pointed at a regular file, the store cannot create its folder or write pictures.
    HistoryStore unwritable(blocked, defaults);
    HistoryMap history;
    history.emplace("1", makeItem("one", false));
    // Failing to write a picture makes the whole save fail.
    EXPECT_FALSE(unwritable.saveHistory(history).ok());
    EXPECT_EQ(storedRecords().size(), 1u) << "the record is stored all the same";

    // A picture without pixels has nothing to write; that is no failure.
    HistoryMap empty;
    // A picture with no pixels has nothing to write, so this save is ok.
    empty.emplace("2", DiscoverValue::HistoryItem{Picture(), std::make_shared<Value>()});
    EXPECT_TRUE(store.saveHistory(empty).ok());
}

} // namespace
} // namespace qm
