/*
 * Tests the FAQ and guide pages built from a small JSON catalogue whose second answer is empty.
 * SetUp builds defaults, a history store and a model in a temporary home, then presents the FAQ
 * page, whose rows are read back through its layout and tapped at their header's middle. A closed
 * row is 42 high, and each pair of rows is split by a 0.5-high divider with 16 points on each
 * side. A tap toggles a row between closed and its expanded height over kToggleDuration.
 */
#include "compose/pages/DiscoverFAQs.h"
#include "compose/pages/DiscoverGuides.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/graphics/Icons.h"
#include "tests/compose/pages/PageFixture.h"

namespace qm {
namespace {

// Three questions: one long answer to open a row past 60 points, one empty answer, and one short;
// plus a single guide for the guide page.
const char* kCatalogue = R"({
    "FAQsQuestion": ["What does Quillmere do?", "Is there an empty answer?", "Where do my pictures go?"],
    "FAQsAnswer": ["It turns a short text into a picture. Write what you would like to see, add a style, and create: the picture comes back in a few seconds and you can keep it, edit it or share it.", "", "Into the history on this computer, until you delete them."],
    "GuidesQuestion": ["Steps"],
    "GuidesAnswer": ["More steps add detail and take longer."]
})";

class FaqPageTest : public test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Defaults and history files live in the test's own temporary directory.
        defaults = std::make_unique<UserDefaults>(home.path() / "defaults.json");
        store = std::make_unique<HistoryStore>(home.path() / "ArtImages", *defaults);
        auto catalogue = Catalogue::parse(kCatalogue);
        ASSERT_TRUE(catalogue.ok());
        model = std::make_unique<Model>(catalogue.value(), *store);
        page = std::make_shared<DiscoverFAQs>(*model);
        open(page);
    }
    void TearDown() override
    {
        // Drops the test's reference to the page before the fixture releases the presenter and
        // window.
        page.reset();
        PageFixture::TearDown();
    }
    // The page's root view is its layout; a dynamic_cast on a reference throws std::bad_cast if it
    // is not.
    DiscoverFAQsLayout& layout() { return dynamic_cast<DiscoverFAQsLayout&>(*page->view()); }
    FaqRowView& row(size_t i) { return *layout().rows().at(i); }
    void tapRow(size_t i)
    {
        tapView(*row(i).header);
        // Waits out the whole toggle so frames have reached their final height.
        settle(DiscoverFAQs::kToggleDuration);
    }
    // Compares the row's icon image with a named icon: "Show" while closed, "Hide" while open.
    bool iconIs(size_t i, const char* name) { return row(i).icon->image().isSameAs(iconNamed(name)); }

    test::TempDir home;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<Model> model;
    std::shared_ptr<DiscoverFAQs> page;
};

TEST_F(FaqPageTest, RowsStartClosedWithTheirQuestionsInOrder)
{
    EXPECT_EQ(page->view()->restorationIdentifier(), "faqs");
    ASSERT_EQ(layout().rows().size(), 3u);
    ASSERT_EQ(page->taps().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(row(i).question->text(), model->faqs[i].question);
        EXPECT_EQ(row(i).answer->text(), model->faqs[i].answer);
        // Every closed row is 42 high, however long or empty its answer.
        EXPECT_DOUBLE_EQ(row(i).frame().size.height, 42);
        EXPECT_TRUE(iconIs(i, "Show"));
        // Each tap handler carries the index of the row it belongs to.
        EXPECT_EQ(page->taps()[i]->index, static_cast<int>(i));
    }
    // Row, divider, row, divider, ... with 16 between them.
    ASSERT_EQ(layout().stack->arrangedSubviews().size(), 6u);
    // The second arranged view is the first divider.
    const Rect divider = layout().stack->arrangedSubviews()[1]->frame();
    EXPECT_DOUBLE_EQ(divider.size.height, 0.5);
    EXPECT_DOUBLE_EQ(divider.minY(), row(0).frame().maxY() + 16);
}

TEST_F(FaqPageTest, ATapOpensARowToItsFullHeightAndAnotherClosesIt)
{
    // The full height is computed before opening, so the test checks the row against the layout's
    // own measure.
    const double full = layout().expandedHeight(0);
    ASSERT_GT(full, 60) << "a long answer";
    tapRow(0);
    EXPECT_NEAR(row(0).frame().size.height, full, 1e-9);
    EXPECT_TRUE(iconIs(0, "Hide"));
    // The tap record keeps the height its row opened to.
    EXPECT_NEAR(page->taps()[0]->height, full, 1e-9);
    EXPECT_DOUBLE_EQ(row(2).frame().size.height, 42) << "the others stay closed";
    // The rows below moved down with it.
    EXPECT_NEAR(row(1).frame().minY(), row(0).frame().maxY() + 16 + 0.5 + 16, 1e-9);

    tapRow(2);
    EXPECT_GT(row(2).frame().size.height, 42) << "several rows may be open";
    EXPECT_TRUE(iconIs(0, "Hide"));

    tapRow(0);
    EXPECT_DOUBLE_EQ(row(0).frame().size.height, 42);
    EXPECT_TRUE(iconIs(0, "Show"));
}

TEST_F(FaqPageTest, ARowShorterThan60WhenOpenStaysThereWithItsShowIcon)
{
    const double full = layout().expandedHeight(1);
    // 42 + 8 = 50, under 60, so this row is one that opens only to its header and gap.
    EXPECT_DOUBLE_EQ(full, 42 + 8) << "the header and the gap above an empty answer";
    tapRow(1);
    EXPECT_DOUBLE_EQ(row(1).frame().size.height, full);
    EXPECT_TRUE(iconIs(1, "Show"));
    // A second tap does not close it back to 42: it stays at 50 with its Show icon.
    tapRow(1);
    EXPECT_DOUBLE_EQ(row(1).frame().size.height, full);
    EXPECT_TRUE(iconIs(1, "Show"));
}

TEST_F(FaqPageTest, TheOpeningAnimates)
{
    tapView(*row(0).header);
    // Half-way through the toggle the height lies strictly between closed and full.
    settle(DiscoverFAQs::kToggleDuration / 2);
    const double mid = row(0).frame().size.height;
    EXPECT_GT(mid, 42);
    EXPECT_LT(mid, layout().expandedHeight(0));
}

TEST_F(FaqPageTest, TheGuidePageListsTheGuides)
{
    // Closes the FAQ page and waits out its slide so the root controller is free for the guide
    // page.
    page->closePage();
    settle(DiscoverPopPage::kSlideDuration);
    auto guides = std::make_shared<DiscoverGuides>(*model);
    open(guides);
    auto& guideLayout = dynamic_cast<DiscoverFAQsLayout&>(*guides->view());
    EXPECT_EQ(guides->view()->restorationIdentifier(), "guides");
    ASSERT_EQ(guideLayout.rows().size(), 1u);
    EXPECT_EQ(guideLayout.rows()[0]->question->text(), "Steps");
    EXPECT_EQ(guideLayout.rows()[0]->answer->text(), "More steps add detail and take longer.");
}

// Not a fixture test: builds the page over an empty catalogue and loads its view without
// presenting it.
TEST(FaqPageEmpty, AnEmptyListBuildsNothing)
{
    test::TempDir home;
    UserDefaults defaults(home.path() / "defaults.json");
    HistoryStore store(home.path() / "ArtImages", defaults);
    Model model(Catalogue(), store);
    auto page = std::make_shared<DiscoverFAQs>(model);
    page->view();
    auto& layout = dynamic_cast<DiscoverFAQsLayout&>(*page->view());
    EXPECT_TRUE(layout.rows().empty());
    EXPECT_TRUE(layout.stack->arrangedSubviews().empty());
    EXPECT_TRUE(page->taps().empty());
}

} // namespace
} // namespace qm
