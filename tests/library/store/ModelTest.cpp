#include "library/store/HistoryStore.h"
#include "library/store/Model.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Model, BuildsItsPartsFromTheCatalogueAndPairsStylesWithTheirPictures)
{
    test::TempDir dir;
    auto images = dir.path() / "images";
    std::filesystem::create_directories(images);
    Picture swatch = Picture::draw(Size{6, 4}, 1, [](cairo_t* cr) { cairo_paint(cr); });
    ASSERT_TRUE(swatch.writeJPEG(images / "Neon.jpeg"));
    ASSERT_TRUE(swatch.writePNG(images / "Teal.png"));

    Catalogue catalogue(Catalogue::Lists{
        {"samplings", {"k_lms", "ddim"}},
        {"styles", {"Neon", "Ink"}},
        {"colors", {"Teal", "../Neon"}},
        {"FAQsQuestion", {"Q1", "Q2"}},
        {"FAQsAnswer", {"A1", "A2"}},
    });
    UserDefaults defaults(dir.path() / "defaults.json");
    HistoryStore store(dir.path() / "ArtImages", defaults);
    Model model(catalogue, store, images);

    EXPECT_EQ(model.faqs.size(), 2u);
    EXPECT_TRUE(model.guides.empty());
    EXPECT_EQ(model.discover->samplings->datas, (std::vector<std::string>{"k_lms", "ddim"}));
    EXPECT_EQ(model.discover->samplings->indexSelect, 0);

    const auto& styles = model.discover->styles->datas;
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].name, "Neon");
    ASSERT_TRUE(styles[0].image);
    EXPECT_EQ(styles[0].image->size(), (Size{6, 4}));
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
    Model model(Catalogue(), store, dir.path());
    EXPECT_TRUE(model.discover->styles->datas.empty());
    EXPECT_TRUE(model.discover->styles->filter.empty());
    EXPECT_EQ(model.discover->styles->indexSelect, 0);
    EXPECT_EQ(model.discover->styles->defaultIndex, 0);
}

} // namespace
} // namespace qm
