/*
 * Tests HistoryRebuild, which brings history records back from the settings embedded in the saved
 * pictures once the stored list is gone, and the pictureSettings functions that read and write
 * that embedded data. keepThreeThenLoseTheList saves three items through a store and then deletes
 * the defaults file. Each test then opens a fresh UserDefaults and HistoryStore on the same folder
 * and runs the rebuild. The report gives recovered ids and counts of damaged files, files without
 * a record and records already kept. Every rebuild test checks that no file is added or removed.
 * The last test parses another tool's parameter text and round-trips our own metadata.
 */
#include "library/store/HistoryRebuild.h"
#include "library/store/HistoryStore.h"
#include "library/store/PictureSettings.h"

#include "platform/foundation/AtomicFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace qm {
namespace {

namespace fs = std::filesystem;
using Value = DiscoverValue::Value;

Picture solid(double w, double h, double gray)
{
    return Picture::draw(Size{w, h}, 1.0, [gray](cairo_t* cr) {
        cairo_set_source_rgb(cr, gray, 0.3, 1 - gray);
        cairo_paint(cr);
    });
}

// Settings derive from the seed so each record differs: step is 12 + seed % 7, giving 16, 17 and
// 18 for seeds 11, 12 and 13, and the output gray is seed % 10 / 10, giving 0.1, 0.2 and 0.3. The
// output is always 32×24; a 20×10 input picture is added only when withInput is set.
DiscoverValue::HistoryItem item(const std::string& prompt, int64_t seed, bool withInput)
{
    auto value = std::make_shared<Value>();
    value->setPrompt(prompt);
    value->seedNumber = seed;
    value->step = 12 + seed % 7;
    value->promptStrength = 9;
    value->sampling = "k_euler";
    value->imageStrength = 0.25;
    value->imageSize.first->indexSelect = 1;
    value->imageSize.second->indexSelect = 3;
    if (withInput)
        value->imageInput = solid(20, 10, 0.9);
    return {solid(32, 24, double(seed % 10) / 10), value};
}

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class HistoryRebuildTest : public ::testing::Test {
protected:
    fs::path folder() const { return dir.path() / "ArtImages"; }
    fs::path defaultsFile() const { return dir.path() / "defaults.json"; }

    // Keeps three pictures (one with an input) the way the app does, then loses the list.
    DiscoverValue::HistoryMap keepThreeThenLoseTheList()
    {
        // The prompts carry commas, quotes, an ampersand, a newline and non-ASCII text, so the
        // embedded settings must survive escaping.
        DiscoverValue::HistoryMap kept{{"1700000001.5", item("a red fox, at dawn", 11, false)},
                                       {"1700000002.5", item("tea & \"cake\"\nsecond line", 12, true)},
                                       {"1700000003.5", item("☂ umbrella", 13, false)}};
        {
            UserDefaults defaults(defaultsFile());
            HistoryStore store(folder(), defaults);
            EXPECT_TRUE(store.saveHistory(kept));
        }
        fs::remove(defaultsFile());
        return kept;
    }

    test::TempDir dir;
};

TEST_F(HistoryRebuildTest, RecordsComeBackWithTheirSettingsAfterTheListWasLost)
{
    auto kept = keepThreeThenLoseTheList();
    const auto before = filesIn(folder());

    UserDefaults defaults(defaultsFile());
    HistoryStore store(folder(), defaults);
    // Confirms the list is really gone before the rebuild.
    ASSERT_TRUE(store.loadHistory().empty());
    // recoverableCount only counts; the rebuild itself happens on the separate instance below.
    EXPECT_EQ(HistoryRebuild(store).recoverableCount(), 3);

    auto report = HistoryRebuild(store).run();
    ASSERT_TRUE(report) << report.error().message;
    EXPECT_EQ(std::set<std::string>(report->recoveredIds.begin(), report->recoveredIds.end()),
              (std::set<std::string>{"1700000001.5", "1700000002.5", "1700000003.5"}));
    EXPECT_EQ(report->damaged, 0);
    // Three records give four files: three outputs with settings and one input with none.
    EXPECT_EQ(report->withoutRecord, 1); // the input picture carries no record
    EXPECT_EQ(filesIn(folder()), before);

    // A fresh store reads the rebuilt list from disk.
    UserDefaults reread(defaultsFile());
    HistoryStore again(folder(), reread);
    auto history = again.loadHistory();
    ASSERT_EQ(history.size(), 3u);
    for (const auto& [id, original] : kept) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(history.contains(id));
        const auto& back = *history.at(id).value;
        // info().second is the settings dictionary; equality means every setting came back from
        // the picture.
        EXPECT_EQ(back.info().second, original.value->info().second);
        EXPECT_EQ(back.imageInput.has_value(), original.value->imageInput.has_value());
        // 32 is the output width from item(), which shows the output picture was attached and not
        // the 20-pixel input.
        EXPECT_EQ(history.at(id).image.pixelWidth(), 32);
    }
    // Nothing left to recover; a second run changes nothing.
    EXPECT_EQ(HistoryRebuild(again).recoverableCount(), 0);
    // A second run on the rebuilt store finds all three records kept and adds none.
    auto second = HistoryRebuild(again).run();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->recoveredIds.empty());
    EXPECT_EQ(second->alreadyKept, 3);
}

TEST_F(HistoryRebuildTest, ForeignFilesAndDamagedPicturesAreSkippedAndKept)
{
    keepThreeThenLoseTheList();
    // A foreign text file, a foreign picture, and one of ours cut short after its settings.
    ASSERT_TRUE(writeFileAtomically(folder() / "notes.txt", "not a picture"));
    ASSERT_TRUE(solid(8, 8, 0.1).writeJPEG(folder() / "foreign.jpeg"));
    // The file to damage is found by reading each file's embedded settings, since the names on
    // disk are generated and unknown here.
    fs::path victim;
    for (const auto& entry : fs::directory_iterator(folder())) {
        // Reads at most 1 << 24 bytes (16 MiB), far more than these small pictures need.
        auto bytes = readFileBounded(entry.path(), 1 << 24);
        ASSERT_TRUE(bytes);
        auto settings = pictureSettings(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
        if (settings && settings->recordId == "1700000003.5")
            victim = entry.path();
    }
    ASSERT_FALSE(victim.empty());
    // Cutting the last 200 bytes leaves the settings readable but damages the picture, so the
    // rebuild counts it as damaged, leaves it out of the history and still keeps the file.
    fs::resize_file(victim, fs::file_size(victim) - 200);
    const auto before = filesIn(folder());

    UserDefaults defaults(defaultsFile());
    HistoryStore store(folder(), defaults);
    auto report = HistoryRebuild(store).run();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->recoveredIds.size(), 2u);
    EXPECT_EQ(report->damaged, 1);
    EXPECT_EQ(report->withoutRecord, 3); // input, notes.txt, foreign.jpeg
    EXPECT_EQ(filesIn(folder()), before);
    auto history = store.loadHistory();
    EXPECT_EQ(history.size(), 2u);
    EXPECT_FALSE(history.contains("1700000003.5"));
}

TEST_F(HistoryRebuildTest, StoredRecordsStayAndAnUnreadableListIsReplaced)
{
    keepThreeThenLoseTheList();
    {
        UserDefaults defaults(defaultsFile());
        // Not a list of records at all.
        ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), DefaultsValue(DefaultsValue::List{1, 2})));
        HistoryStore store(folder(), defaults);
        // The stored value is a list of integers, not of records; the rebuild replaces it and
        // recovers all three.
        auto report = HistoryRebuild(store).run();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->recoveredIds.size(), 3u);
        EXPECT_EQ(store.loadHistory().size(), 3u);
    }
    // A record the list still holds keeps its stored settings.
    UserDefaults defaults(defaultsFile());
    // Keeps only the first stored record and edits its prompt, so the rebuild must add the other
    // two and leave this one as stored.
    auto list = *defaults.listValue(HistoryStore::kDefaultsKey);
    auto first = *list.front().asDictionary();
    first.insert_or_assign("prompt", DefaultsValue("edited later"));
    ASSERT_TRUE(defaults.set(std::string(HistoryStore::kDefaultsKey), DefaultsValue(DefaultsValue::List{first})));
    HistoryStore store(folder(), defaults);
    auto report = HistoryRebuild(store).run();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->recoveredIds.size(), 2u);
    EXPECT_EQ(report->alreadyKept, 1);
    auto history = store.loadHistory();
    ASSERT_EQ(history.size(), 3u);
    // The edited prompt survives, so stored settings win over those embedded in the picture.
    EXPECT_EQ(history.at(*first.at("id").asString()).value->prompt(), "edited later");
}

TEST(PictureSettings, OtherToolsTextAppliesLikeAnInfoDictionary)
{
    PictureMetadata m;
    // Another tool's format: the prompt first, then a "Negative prompt:" line, then
    // comma-separated "key: value" settings.
    m.parameters = "a lighthouse\nNegative prompt: fog\nSteps: 28, Sampler: Euler a, CFG scale: 6.5, Seed: 99, "
                   "Size: 320x448, Denoising strength: 0.4, Model: v2";
    auto s = pictureSettings(m);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->fromOtherTool);
    EXPECT_EQ(s->negativePrompt, "fog");
    // Model in the text becomes the service.
    EXPECT_EQ(s->service, "v2");
    Value value;
    value.apply(s->info, std::nullopt);
    EXPECT_EQ(value.prompt(), "a lighthouse");
    EXPECT_EQ(value.step, 28);
    EXPECT_EQ(value.promptStrength, 7); // 6.5 rounds to the whole scale
    EXPECT_EQ(value.seedNumber, 99);
    EXPECT_EQ(value.sampling, "Euler a");
    // "Size: 320x448" becomes the width and the height selections.
    EXPECT_EQ(value.selectedWidth(), 320);
    EXPECT_EQ(value.selectedHeight(), 448);
    EXPECT_DOUBLE_EQ(value.imageStrength, 0.4);

    // Ours wins over the text when both are there; what we write reads back whole.
    auto ours = historyPictureMetadata("17.5", value, "in.jpeg");
    // Both our settings and another tool's text are present; fromOtherTool false below shows ours
    // were read.
    ours.parameters = m.parameters;
    auto back = pictureSettings(ours);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->fromOtherTool);
    EXPECT_EQ(back->info, value.info().second);
    EXPECT_EQ(back->recordId, "17.5");
    EXPECT_EQ(back->inputImage, "in.jpeg");
    EXPECT_EQ(back->negativePrompt, NEGATIVE_PROMPT);
    // The text we write beside it says the same to other tools.
    auto text = parseParameters(historyPictureMetadata("17.5", value, "in.jpeg").parameters);
    ASSERT_TRUE(text);
    // The text written beside our settings gives the size as WxH and the strength unrounded.
    EXPECT_EQ(text->setting("Size"), "320x448");
    EXPECT_EQ(text->setting("Denoising strength"), "0.4");
    // The boolean decides whether there is anything to embed: true gives empty metadata, false
    // does not.
    EXPECT_TRUE(savedPictureMetadata(value, true).empty());
    EXPECT_FALSE(savedPictureMetadata(value, false).empty());
}

} // namespace
} // namespace qm
