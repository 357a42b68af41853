/*
 * Tests that a Model built from a Catalogue, a HistoryStore and an Artwork folder fills its pages.
 * Lists are taken from the catalogue with the first entry selected, and styles and colours get a
 * picture when a file of the same name exists. History and edit state start empty. Each test makes
 * its own temporary folder for defaults and history, so no test sees another's files. The last
 * test checks the shipped catalogue against the shared artwork.
 */
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Model, BuildsItsPartsFromTheCatalogueAndPairsStylesWithTheirPictures)
{
    test::TempDir dir;
    auto images = dir.path() / "artwork";
    std::filesystem::create_directories(images);
    // One 6 by 4 swatch is written as both JPEG and PNG, so lookup by either extension is covered.
    Picture swatch = Picture::draw(Size{6, 4}, 1, [](cairo_t* cr) { cairo_paint(cr); });
    ASSERT_TRUE(swatch.writeJPEG(images / "Neon.jpg"));
    ASSERT_TRUE(swatch.writePNG(images / "Teal.png"));
    Artwork artwork(images);

    Catalogue catalogue(Catalogue::Lists{
        {"samplings", {"k_lms", "ddim"}},
        {"styles", {"Neon", "Ink"}},
        {"colors", {"Teal", "../Neon"}},
        {"FAQsQuestion", {"Q1", "Q2"}},
        {"FAQsAnswer", {"A1", "A2"}},
    });
    UserDefaults defaults(dir.path() / "defaults.json");
    HistoryStore store(dir.path() / "ArtImages", defaults);
    Model model(catalogue, store, artwork);

    // Two questions and two answers give two FAQ entries.
    EXPECT_EQ(model.faqs.size(), 2u);
    EXPECT_TRUE(model.guides.empty());
    EXPECT_EQ(model.discover->samplings->datas, (std::vector<std::string>{"k_lms", "ddim"}));
    // The first sampling is selected at start.
    EXPECT_EQ(model.discover->samplings->indexSelect, 0);

    const auto& styles = model.discover->styles->datas;
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].name, "Neon");
    ASSERT_TRUE(styles[0].image);
    EXPECT_EQ(styles[0].image->size(), (Size{6, 4}));
    // Ink has no picture file, but it stays in the list with an empty image.
    EXPECT_FALSE(styles[1].image) << "no asset, still listed";
    const auto& colors = model.discover->colors->datas;
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_TRUE(colors[0].image);
    EXPECT_FALSE(colors[1].image) << "a name cannot reach outside the asset folder";

    EXPECT_TRUE(model.discover->historyInfo.empty());
    EXPECT_FALSE(store.isSetUp()) << "loading at creation runs no hook";
    EXPECT_TRUE(model.edit->imagesEdit.empty());
    EXPECT_TRUE(model.openImageValue->isAnimate);
    EXPECT_FALSE(model.openImageValue->isGen);
    // keywords starts as an empty string, not as an absent optional.
    EXPECT_EQ(model.openImageValue->keywords, std::optional<std::string>(""));
    EXPECT_EQ(model.openEditValue->brushValue.size, 0.5);
    EXPECT_EQ(model.openEditValue->brushValue.hardness, 1.0);
    EXPECT_EQ(model.openEditValue->brushValue.opacity, 0.5);
}

TEST(Model, WithoutStylesTheListIsEmptyAtIndexZero)
{
    test::TempDir dir;
    UserDefaults defaults(dir.path() / "defaults.json");
    HistoryStore store(dir.path() / "ArtImages", defaults);
    Artwork artwork(dir.path());
    // A default-constructed Catalogue has no lists at all.
    Model model(Catalogue(), store, artwork);
    EXPECT_TRUE(model.discover->styles->datas.empty());
    EXPECT_TRUE(model.discover->styles->filter.empty());
    // With nothing to pick, the selected and default indices still read 0.
    EXPECT_EQ(model.discover->styles->indexSelect, 0);
    EXPECT_EQ(model.discover->styles->defaultIndex, 0);
}

// The shipped data file against the pictures this build painted: every style and colour
// the pages offer has a thumbnail that decodes.
TEST(Model, ShippedStylesAndColoursAllHavePictures)
{
    test::TempDir dir;
    UserDefaults defaults(dir.path() / "defaults.json");
    HistoryStore store(dir.path() / "ArtImages", defaults);
    const Catalogue& catalogue = Catalogue::shared();
    ASSERT_FALSE(catalogue.list(catalogue_key::styles).empty());
    ASSERT_FALSE(catalogue.list(catalogue_key::colors).empty());
    Model model(catalogue, store, Artwork::shared());

    // Both lists are checked the same way, and SCOPED_TRACE names the item that fails.
    for (const auto* list : {model.discover->styles.get(), model.discover->colors.get()}) {
        for (const auto& item : list->datas) {
            SCOPED_TRACE(item.name);
            ASSERT_TRUE(item.image);
            EXPECT_GT(item.image->size().width, 0);
            EXPECT_NE(item.image->bitmap(), nullptr);
        }
    }
    // Equal counts show that the model dropped no catalogue entry.
    EXPECT_EQ(model.discover->styles->datas.size(), catalogue.list(catalogue_key::styles).size());
    EXPECT_EQ(model.discover->colors->datas.size(), catalogue.list(catalogue_key::colors).size());
}

} // namespace
} // namespace qm
