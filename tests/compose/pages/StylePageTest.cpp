/*
 * Drives the DiscoverStyle page over a catalogue of seven styles and three colours read from a
 * JSON string, and records every discover.style post as the list of style names it carried. SetUp
 * writes a green PNG named Anime.png into the images folder, builds the discover value from the
 * catalogue and that folder, and opens the page. Helpers reach a cell by row, tap a row or the
 * Done button, and read the names the grid currently lists. The tests cover pick order and posting
 * on Done, unpicking and Clear All, sending the page away without posting, cell looks, grid
 * geometry, search, losing focus, and the colours page built on the same discover value.
 */
#include "compose/pages/DiscoverColors.h"
#include "compose/pages/DiscoverPopPageCell.h"
#include "compose/pages/DiscoverStyle.h"
#include "platform/graphics/Palette.h"
#include "tests/compose/pages/PageFixture.h"

#include <string>
#include <vector>

namespace qm {
namespace {

using StyleList = DiscoverStyle::OptionList;

// The order of these styles fixes the row numbers the tests tap: 0 is Watercolor, 2 Cyberpunk, 3
// Anime, 4 Fantasy and 5 Steampunk.
const char* kCatalogue = R"({
    "styles": ["Watercolor", "Oil Paint", "Cyberpunk", "Anime", "Fantasy", "Steampunk", "Pixel Art"],
    "colors": ["Crimson", "Teal", "Gold"]
})";

// The names a "discover.style" post carried, in pick order, read during delivery.
std::vector<std::string> pickedNames(const notes::StyleList& list)
{
    std::vector<std::string> names;
    // Maps each picked row, in pick order, to its name. For example {2, 0} gives {"Cyberpunk",
    // "Watercolor"}. A row outside the list becomes "?", so a bad index shows up in the comparison
    // instead of reading past the end.
    for (int row : list->multiIndexSelect)
        names.push_back(row >= 0 && size_t(row) < list->trueDatas.size() ? list->trueDatas[size_t(row)].name : "?");
    return names;
}

class StylePageTest : public test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // One style has a picture; the others show the placeholder.
        Picture swatch = Picture::draw({16, 16}, 1, [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.1, 0.6, 0.3);
            cairo_paint(cr);
        });
        // The file is named after the Anime style, so row 3 gets a picture while the other rows
        // show the placeholder.
        ASSERT_TRUE(swatch.writePNG(images.path() / "Anime.png").ok());
        discover = test::makeDiscover(kCatalogue, *artwork);
        page = std::make_shared<DiscoverStyle>(discover->styles);
        open(page);
    }

    DiscoverPopPageCell* cell(int row) const
    {
        // Yields null when the row has no cell on screen or the cell is not a DiscoverPopPageCell,
        // so callers must check the result before using it.
        return dynamic_cast<DiscoverPopPageCell*>(page->col()->cellForItem({0, row}).get());
    }
    void tapRow(int row)
    {
        auto* c = cell(row);
        // An ASSERT inside a void helper only returns from the helper, not from the test, so the
        // test carries on after this failure.
        ASSERT_NE(c, nullptr) << "row " << row << " is not on screen";
        tapView(*c);
    }
    void tapDone() { tapView(*dynamic_cast<DiscoverPopPageLayout&>(*page->view()).doneButton); }
    std::vector<std::string> visibleNames() const
    {
        std::vector<std::string> names;
        // Reads the list the grid currently shows, which search narrows, rather than the full
        // catalogue.
        for (const auto& item : page->model->trueDatas)
            names.push_back(item.name);
        return names;
    }
    test::TempDir images;
    std::unique_ptr<Artwork> artwork = std::make_unique<Artwork>(images.path());
    std::shared_ptr<DiscoverValue> discover;
    std::shared_ptr<DiscoverStyle> page;
    // posts.seen gains one entry per discover.style post, holding the names pickedNames read from
    // that post.
    test::Recorder<notes::StyleList, std::vector<std::string>> posts{notes::discoverStyle, pickedNames};
};

TEST_F(StylePageTest, DonePostsThePicksInPickOrderThenForgetsThem)
{
    EXPECT_EQ(page->view()->restorationIdentifier(), "style");
    EXPECT_EQ(page->clearText()->text(), "Clear All");
    tapRow(2);
    tapRow(0);
    // Picks are kept in tap order, not row order.
    EXPECT_EQ(page->model->multiIndexSelect, (std::vector<int>{2, 0}));
    EXPECT_EQ(page->clearText()->text(), "Clear All (2)");
    EXPECT_TRUE(cell(2)->isSelected());

    tapDone();
    ASSERT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(posts.seen[0], (std::vector<std::string>{"Cyberpunk", "Watercolor"}));
    // The shared list is emptied as soon as the post goes out, before the page finishes sliding
    // away.
    EXPECT_TRUE(discover->styles->multiIndexSelect.empty()) << "emptied right after posting";
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(StylePageTest, UnpickingRemovesTheRowAndClearAllEmptiesEverything)
{
    tapRow(1);
    tapRow(3);
    tapRow(4);
    tapRow(3); // unpicked
    // Tapping a picked row again removes only that row and keeps the rest in order: {1, 3, 4}
    // without 3 becomes {1, 4}.
    EXPECT_EQ(page->model->multiIndexSelect, (std::vector<int>{1, 4}));
    EXPECT_EQ(page->clearText()->text(), "Clear All (2)");

    auto& layout = dynamic_cast<DiscoverStyleLayout&>(*page->view());
    tapView(*layout.clearBox);
    EXPECT_TRUE(page->model->multiIndexSelect.empty());
    EXPECT_TRUE(page->picks().empty());
    EXPECT_EQ(page->clearText()->text(), "Clear All");
    EXPECT_TRUE(page->col()->indexPathsForSelectedItems().empty());
    // Waits for Clear All's flash to fade before checking the colours.
    settle(0.5);
    EXPECT_FALSE(cell(1)->isSelected());
    EXPECT_EQ(cell(1)->labelBox->backgroundColor(), paletteColor("Gray5"));
    EXPECT_EQ(layout.clearBox->backgroundColor(), paletteColor("Gray5")) << "the flash returns";
    tapDone();
    ASSERT_EQ(posts.seen.size(), 1u);
    // Done after Clear All still posts once, carrying an empty list.
    EXPECT_TRUE(posts.seen[0].empty());
}

TEST_F(StylePageTest, SendingThePageAwayDropsThePicksWithoutPosting)
{
    tapRow(5);
    const Rect box = inWindow(*page->box());
    // Taps 4 points above the sheet's top, outside the page, which closes it.
    tap({box.midX(), box.minY() - 4});
    EXPECT_TRUE(posts.seen.empty());
    EXPECT_TRUE(discover->styles->multiIndexSelect.empty());
    settle(DiscoverPopPage::kSlideDuration);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // The next visit starts with nothing picked.
    auto again = std::make_shared<DiscoverStyle>(discover->styles);
    open(again);
    EXPECT_TRUE(again->col()->indexPathsForSelectedItems().empty());
    EXPECT_EQ(again->clearText()->text(), "Clear All");
}

TEST_F(StylePageTest, ACellShowsItsPictureOrAPlaceholderAndItsPickedLook)
{
    auto* anime = cell(3);
    auto* fantasy = cell(4);
    ASSERT_TRUE(anime && fantasy);
    EXPECT_TRUE(anime->hasPicture());
    EXPECT_TRUE(anime->placeholder->isHidden());
    EXPECT_FALSE(fantasy->hasPicture());
    EXPECT_FALSE(fantasy->placeholder->isHidden());
    EXPECT_EQ(fantasy->label->text(), "Fantasy");

    tapRow(4);
    settle(DiscoverPopPageCell::kSelectionDuration);
    // Once the selection animation has run, a picked cell has the selected border and a white
    // label box with black text, while an unpicked one keeps no border and white text.
    EXPECT_DOUBLE_EQ(fantasy->imageV->layer().borderWidth(), DiscoverPopPageCell::kSelectedBorder);
    EXPECT_EQ(fantasy->labelBox->backgroundColor(), paletteColor("White"));
    EXPECT_EQ(fantasy->label->textColor(), paletteColor("Black"));
    EXPECT_DOUBLE_EQ(anime->imageV->layer().borderWidth(), 0);
    EXPECT_EQ(anime->label->textColor(), paletteColor("White"));
}

TEST_F(StylePageTest, TheGridHasThreeColumnsWithTheNameUnderEachPicture)
{
    const double gridWidth = page->col()->bounds().size.width;
    const Rect first = cell(0)->frame(), second = cell(1)->frame(), third = cell(2)->frame(), fourth = cell(3)->frame();
    // Three columns with two 10-point gaps fill the grid. For a 300-point grid each cell is (300 -
    // 20) / 3 ≈ 93.33 wide, and 34 points taller than it is wide to fit the name.
    EXPECT_NEAR(first.size.width, (gridWidth - 20) / 3, 1e-9);
    EXPECT_NEAR(first.size.height, first.size.width + 34, 1e-9);
    EXPECT_DOUBLE_EQ(first.minY(), third.minY());
    EXPECT_NEAR(third.maxX(), gridWidth, 1e-6);
    EXPECT_NEAR(second.minX() - first.maxX(), 10, 1e-9);
    EXPECT_NEAR(fourth.minY() - first.maxY(), 20, 1e-9) << "line spacing";
    // The fourth cell wraps to a second row that starts at x 0, 20 points below the first row.
    EXPECT_DOUBLE_EQ(fourth.minX(), 0);
}

TEST_F(StylePageTest, SearchNarrowsTheGridAndPicksFollowTheirEntries)
{
    tapRow(3); // Anime
    ASSERT_EQ(visibleNames().size(), 7u);

    tapView(*page->search());
    ASSERT_TRUE(page->search()->isFirstResponder());
    type("cyberp");
    // The matcher answers from its worker through the main queue.
    ASSERT_TRUE(loop().runUntil(
        [&] { return !page->model->trueDatas.empty() && page->model->trueDatas.front().name == "Cyberpunk"; }, 30));
    settle();
    EXPECT_EQ(page->col()->numberOfItems(0), static_cast<int>(page->model->trueDatas.size()));
    // Anime still counts, shown or not.
    EXPECT_EQ(page->clearText()->text(), "Clear All (1)");
    // After filtering, row 0 is Cyberpunk, the first match.
    tapRow(0); // Cyberpunk
    EXPECT_EQ(page->clearText()->text(), "Clear All (2)");

    tapDone();
    ASSERT_EQ(posts.seen.size(), 1u);
    // Picks made before and during the search post together in pick order.
    EXPECT_EQ(posts.seen[0], (std::vector<std::string>{"Anime", "Cyberpunk"}));
    EXPECT_EQ(discover->styles->trueDatas.size(), 7u) << "the shared list shows everything again";
}

TEST_F(StylePageTest, ATouchOutsideTheSearchFieldEndsItsEditing)
{
    page->search()->becomeFirstResponder();
    settle();
    ASSERT_TRUE(page->search()->isFirstResponder());
    // Tapping the Clear All text, outside the search field, takes focus away from the field.
    tapView(*page->clearText());
    settle();
    EXPECT_FALSE(page->search()->isFirstResponder());
}

TEST_F(StylePageTest, TheColourPageShowsTheColours)
{
    // The style page is closed and its slide waited out so the colours page can be presented.
    page->closePage();
    settle(DiscoverPopPage::kSlideDuration);
    auto colors = std::make_shared<DiscoverColors>(discover->colors);
    open(colors);
    EXPECT_EQ(colors->view()->restorationIdentifier(), "colors");
    EXPECT_EQ(colors->model, discover->colors);
    EXPECT_EQ(colors->col()->numberOfItems(0), 3);
    // Row 1 of the colour list is Teal.
    tapView(*colors->col()->cellForItem({0, 1}));
    tapView(*dynamic_cast<DiscoverPopPageLayout&>(*colors->view()).doneButton);
    ASSERT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(posts.seen[0], (std::vector<std::string>{"Teal"}));
}

} // namespace
} // namespace qm
