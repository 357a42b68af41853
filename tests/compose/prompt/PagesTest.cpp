// The prompt screen's two pages: switching with the tabs, the history grid following the
// kept pictures, and deleting a kept picture from its card.

#include "tests/compose/prompt/PromptScreenFixture.h"

#include "app/Notifications.h"
#include "ui/grid/ImageCollectionCell.h"
#include "ui/touch/UIViewBiggerPoint.h"
#include "ui/styled/UIStackViewSegmentPage.h"

#include <algorithm>
#include <filesystem>

namespace qm::test {
namespace {

class PagesTest : public PromptScreenTest {
protected:
    void showHistory()
    {
        tapView(*find("page1"));
        // Waits a little past the page slide so the history page has settled before it is checked.
        settle(Discover::kPageDuration + 0.1);
    }
    std::shared_ptr<ImageCollectionCell> historyCard(int row)
    {
        return std::dynamic_pointer_cast<ImageCollectionCell>(layout().historyCol->cellForItem({0, row}));
    }
    std::vector<std::string> storedIds()
    {
        std::vector<std::string> ids;
        auto stored = defaults->value(keys::historyData);
        // A missing key or a value that is not a list gives no ids, and records without a string
        // id are skipped. The ids are sorted, so comparisons do not depend on stored order.
        if (!stored || !stored->asList())
            return ids;
        for (const auto& record : *stored->asList()) {
            const auto* fields = record.asDictionary();
            if (!fields)
                continue;
            if (auto id = fields->find("id"); id != fields->end() && id->second.asString())
                ids.push_back(*id->second.asString());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    size_t pictureFiles()
    {
        size_t n = 0;
        // Counts every entry in the picture folder, whatever its kind.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(store->pictureFolder()))
            ++n;
        return n;
    }
};

TEST_F(PagesTest, TheHistoryTabSlidesToTheHistoryPageAndMovesTheIndicator)
{
    open();
    EXPECT_EQ(screen->viewPages()->index(), 0);
    EXPECT_EQ(*screen->indicatorLineMargin(), 0);
    showHistory();
    EXPECT_EQ(screen->viewPages()->index(), 1);
    // The indicator is expected at 390 × 0.5 on page 1 and back at 0 on page 0.
    EXPECT_EQ(screen->indicatorLineMargin()->value(), 390 * 0.5);
    // The history page is the one in view now.
    const Rect historyInWindow = layout().historyCol->convert(layout().historyCol->bounds(), nullptr);
    EXPECT_EQ(historyInWindow.x(), 0);
    EXPECT_TRUE(find("historyEmpty")) << "an empty history says how it fills";

    tapView(*find("page0"));
    settle(Discover::kPageDuration + 0.1);
    EXPECT_EQ(screen->viewPages()->index(), 0);
    EXPECT_EQ(screen->indicatorLineMargin()->value(), 0);

    // A post without a page number only lays out.
    NotificationCenter::defaultCenter().post(notes::stackHighlight("discoverPages").text());
    settle(Discover::kPageDuration);
    EXPECT_EQ(screen->viewPages()->index(), 0);
}

TEST_F(PagesTest, KeptPicturesAppearNewestFirstAsTheyAreKept)
{
    // Ids are timestamps; the grid lists the higher id first, so the owl kept later is card 0.
    keep("1699999999.5", "a harbour", 7);
    open();
    showHistory();
    EXPECT_EQ(layout().historyCol->numberOfItems(), 1);
    EXPECT_FALSE(find("historyEmpty"));

    // Keeping a result saves and announces the history; the grid follows.
    keep("1700000000.25", "an owl", 42, {512, 384});
    settle();
    ASSERT_EQ(layout().historyCol->numberOfItems(), 2);
    auto first = historyCard(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->restorationIdentifier(), "1700000000.25");
    // A card shows three labels: the prompt, the size as width x height, and the seed.
    ASSERT_EQ(first->labels.size(), 3u);
    EXPECT_EQ(first->labels[0]->text(), "an owl");
    EXPECT_EQ(first->labels[1]->text(), "Size: 512x384");
    EXPECT_EQ(first->labels[2]->text(), "Seed: 42");
    EXPECT_EQ(layout().historyCol->textAlignment, TextAlignment::Center);
}

TEST_F(PagesTest, TheSearchFieldTakesATapAndNarrowsTheGridWhileTyped)
{
    keep("1700000001.5", "a red fox", 42);
    keep("1700000002.5", "a lighthouse", 7);
    keep("1700000003.5", "a red balloon", 9);
    open();
    showHistory();
    ASSERT_EQ(layout().historyCol->numberOfItems(), 3);

    // The field rides above the cards inside the grid's scrolled content.
    tapView(*layout().historySearch);
    ASSERT_TRUE(layout().historySearch->isFirstResponder());
    // "red" matches two of the three prompts.
    typeText("red");
    settle(0.5);
    EXPECT_EQ(layout().historyCol->numberOfItems(), 2);
    // Adding " seed:9" narrows the list to the red balloon kept with seed 9.
    typeText(" seed:9");
    settle(0.5);
    ASSERT_EQ(layout().historyCol->numberOfItems(), 1);
    EXPECT_EQ(historyCard(0)->restorationIdentifier(), "1700000003.5");
}

TEST_F(PagesTest, DeletingACardRemovesTheRecordAndItsPictureFiles)
{
    keep("1699999999.5", "a harbour", 7);
    keep("1700000000.25", "an owl", 42);
    keep("1700000100.75", "a comet", 3);
    open();
    showHistory();
    ASSERT_EQ(storedIds().size(), 3u);
    const size_t filesBefore = pictureFiles();

    auto owl = historyCard(1);
    ASSERT_TRUE(owl);
    ASSERT_EQ(owl->restorationIdentifier(), "1700000000.25");
    // A long press puts the card into delete mode, which shows its delete button at alpha 1.
    longPress(centerOf(*owl));
    ASSERT_EQ(owl->deleteB->alpha(), 1) << "delete mode";
    tapView(*owl->deleteB);
    settle(1);
    // The delete button asks for confirmation, found by the text "Delete" and tapped.
    View* confirm = findText("Delete");
    ASSERT_TRUE(confirm) << "the confirmation alert";
    tapView(*confirm);
    settle(1);

    // The record leaves the model, the stored defaults, the grid and the history handle's model,
    // and at least one picture file goes too.
    EXPECT_FALSE(model->discover->historyInfo.find("1700000000.25"));
    EXPECT_EQ(storedIds(), (std::vector<std::string>{"1699999999.5", "1700000100.75"}));
    EXPECT_LT(pictureFiles(), filesBefore) << "the save's clean-up took the picture";
    EXPECT_EQ(layout().historyCol->numberOfItems(), 2);
    EXPECT_EQ(screen->historyHandle->model().size(), 2u);
    // The two remaining cards keep the newest-first order.
    EXPECT_EQ(historyCard(0)->restorationIdentifier(), "1700000100.75");
    EXPECT_EQ(historyCard(1)->restorationIdentifier(), "1699999999.5");
}

TEST_F(PagesTest, ADeleteForAnUnknownRecordStillSavesAndAMalformedOneIsIgnored)
{
    keep("1699999999.5", "a harbour", 7);
    open();
    auto& center = NotificationCenter::defaultCenter();
    center.startRecording();
    // A delete for an unknown id still posts history.update and leaves the grid at one card.
    notes::post(notes::imageCollectionDelete, notes::DeletedCard{0, "no-such-id"});
    auto names = center.takeRecordedNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "history.update"), names.end());
    EXPECT_EQ(layout().historyCol->numberOfItems(), 1);

    // The same note carrying a plain string instead of a DeletedCard posts no history.update and
    // leaves the record in place.
    center.post("imageCollection.delete", std::string("1699999999.5"));
    names = center.takeRecordedNames();
    center.stopRecording();
    EXPECT_EQ(std::find(names.begin(), names.end(), "history.update"), names.end());
    EXPECT_TRUE(model->discover->historyInfo.find("1699999999.5"));
}

} // namespace
} // namespace qm::test
