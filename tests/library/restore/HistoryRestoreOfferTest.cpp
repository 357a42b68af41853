/*
 * Tests HistoryRestoreOffer on a picture folder whose stored list has been lost. SetUp saves two
 * pictures through a separate UserDefaults and HistoryStore on the same paths, deletes the
 * defaults file and records which file names remain. start() runs start-up on the fixture's own
 * store and history: hook, load, prepare the offer between the first and second assignment, then
 * reload. The tests check that the first save deletes none of the kept pictures, and that
 * accepting restores and stores both records. They also check that declining leaves the files, and
 * that nothing is offered when a history is shown or the folder holds only foreign files.
 */
#include "library/restore/HistoryRestoreOffer.h"

#include "platform/views/AlertController.h"
#include "platform/views/Window.h"
#include "tests/support/TestSupport.h"

#include <set>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A 16×16 picture of one gray level, so the two kept pictures have different pixels.
Picture solid(double gray)
{
    return Picture::draw(Size{16, 16}, 1.0, [gray](cairo_t* cr) {
        cairo_set_source_rgb(cr, gray, gray, gray);
        cairo_paint(cr);
    });
}

// Lists only the names directly inside the folder, without recursing; comparing these sets before
// and after shows whether anything was deleted or written.
std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class HistoryRestoreOfferTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        window = std::make_shared<Window>(Size{390, 844}, 1);
        // shownAlert later looks for the alert on root, so root must be the window's root view
        // controller before any test presents.
        window->setRootViewController(root);
        // Two kept pictures, then the stored list is lost.
        {
            // Scoped so the writing defaults and store are gone before their defaults file is
            // removed below.
            UserDefaults defaults(defaultsFile());
            HistoryStore store(folder(), defaults);
            DiscoverValue::HistoryMap kept;
            for (auto [id, gray] : {std::pair{"1700000001.0", 0.2}, std::pair{"1700000002.0", 0.7}}) {
                auto value = std::make_shared<DiscoverValue::Value>();
                value->setPrompt(std::string("kept ") + id);
                kept.emplace(id, DiscoverValue::HistoryItem{solid(gray), value});
            }
            ASSERT_TRUE(store.saveHistory(kept));
        }
        // Only the stored list goes; the JPEG files written by saveHistory stay in the folder.
        fs::remove(defaultsFile());
        files = filesIn(folder());
    }
    fs::path folder() const { return dir.path() / "ArtImages"; }
    fs::path defaultsFile() const { return dir.path() / "defaults.json"; }

    // Start-up as the app runs it: load, the first assignment, the offer, the second
    // assignment (the first save).
    std::shared_ptr<HistoryRestoreOffer> start()
    {
        // Every later assignment reaches the store through this hook; in HistoryStoreTest the
        // first change only sets the store up and later ones save.
        history.setHook([this](const DiscoverValue::HistoryMap& map) { store.historyDidChange(map); });
        history.assign(store.loadHistory());
        // Must run after the first assignment and before the second, because the second is the
        // first save; the first test checks that the files survive it.
        auto offer = HistoryRestoreOffer::prepare(store, history);
        history.assign(store.reloadHistory());
        return offer;
    }
    std::shared_ptr<AlertController> shownAlert()
    {
        // Runs the loop until idle so that whatever present scheduled has happened before the
        // presented controller is read.
        loop().runUntilIdle();
        // Null when nothing is presented or when the presented controller is not an
        // AlertController.
        return std::dynamic_pointer_cast<AlertController>(root->presentedViewController()
                                                              ? root->presentedViewController()->shared_from_this()
                                                              : nullptr);
    }
    void tap(AlertController& alert, const std::string& title)
    {
        // Performs the first action with this exact title and drains the loop so its effects are
        // visible; with no such title the test fails and the loop is not run.
        for (const auto& action : alert.actions())
            if (action->title() == title) {
                alert.performAction(*action);
                loop().runUntilIdle();
                return;
            }
        ADD_FAILURE() << "no action " << title;
    }

    // Declared before defaults and store, which build their paths from dir.path() during member
    // initialisation, so this order must stay.
    test::TempDir dir;
    UserDefaults defaults{dir.path() / "defaults.json"};
    HistoryStore store{dir.path() / "ArtImages", defaults};
    DiscoverValue::HistoryInfo history;
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Window> window;
    std::set<std::string> files;
};

TEST_F(HistoryRestoreOfferTest, RestoreBringsTheRecordsBackIntoTheShownHistory)
{
    auto offer = start();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->count(), 2);
    EXPECT_EQ(filesIn(folder()), files) << "the start-up save deleted the lost pictures";

    offer->present(*root, history);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // The count in the title comes from the two pictures kept in SetUp.
    EXPECT_EQ(alert->title(), "Restore 2 pictures to your history?");
    tap(*alert, "Restore");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.find("1700000002.0")->value->prompt(), "kept 1700000002.0");
    // Restoring also stores the list: two records under the defaults key, with no file added or
    // removed.
    EXPECT_EQ(defaults.listValue(HistoryStore::kDefaultsKey)->size(), 2u);
    EXPECT_EQ(filesIn(folder()), files);
}

TEST_F(HistoryRestoreOfferTest, DecliningKeepsTheFilesForTheNextStart)
{
    auto offer = start();
    ASSERT_TRUE(offer);
    offer->present(*root, history);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    tap(*alert, "Not now");
    EXPECT_TRUE(history.empty());
    // Stands for a save later in this run; after declining it must still delete nothing.
    history.assign({}); // any later save of this run
    EXPECT_EQ(filesIn(folder()), files);
}

TEST_F(HistoryRestoreOfferTest, NothingIsOfferedWithAHistoryOrWithoutPicturesOfOurs)
{
    // A history in place: no offer, and the store deletes unreferenced files as before.
    {
        UserDefaults other(dir.path() / "other.json");
        HistoryStore withHistory(folder(), other);
        DiscoverValue::HistoryInfo shown(
            {{"1.0", DiscoverValue::HistoryItem{solid(0.5), std::make_shared<DiscoverValue::Value>()}}}, {});
        // With one record already shown, prepare returns no offer and the store goes on deleting
        // unreferenced files.
        EXPECT_FALSE(HistoryRestoreOffer::prepare(withHistory, shown));
        EXPECT_FALSE(withHistory.keepsUnreferencedFiles());
    }
    // Only foreign files in the folder.
    for (const auto& name : files)
        fs::remove(folder() / name);
    // After our own pictures are removed, the folder holds only this foreign JPEG, which carries
    // no record.
    ASSERT_TRUE(solid(0.1).writeJPEG(folder() / "foreign.jpeg"));
    // No offer, and the store is left deleting unreferenced files as usual.
    EXPECT_FALSE(start());
    EXPECT_FALSE(store.keepsUnreferencedFiles());
}

} // namespace
} // namespace qm
