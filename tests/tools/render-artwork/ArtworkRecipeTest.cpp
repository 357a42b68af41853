/*
 * Tests the artwork recipe file and the painter behind it. parseArtworkRecipes fills each entry
 * from the shared defaults and then its own values, and rejects the whole file with a message that
 * names the faulty key. renderArtwork must give identical bytes for the same recipe, and
 * writeArtwork must leave only the finished file. The shipped recipes must cover every picture
 * name the screens ask for, painted into the build's artwork folder at the recipe's size.
 */
#include "tools/render-artwork/ArtworkRecipe.h"

#include "compose/catalogue/Catalogue.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Artwork.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace qm {
namespace {

// Records a failure with the parser's message and returns an empty list, so the caller's size
// assertion stops the test.
std::vector<ArtworkRecipe> parseOk(std::string_view json)
{
    auto recipes = parseArtworkRecipes(json);
    EXPECT_TRUE(recipes) << (recipes ? "" : recipes.error().message);
    return recipes ? *recipes : std::vector<ArtworkRecipe>{};
}

// Keeps pictures at 96 by 64 so rendering stays quick. Only name, seed and scheduler vary between
// callers; format, blur and quality keep their defaults, which gives a .jpg file name.
ArtworkRecipe small(std::string name, std::int64_t seed, std::string scheduler = "k_lms")
{
    ArtworkRecipe r;
    r.name = std::move(name);
    r.paint.prompt = "a teal harbour at dusk";
    r.paint.seed = seed;
    r.paint.scheduler = std::move(scheduler);
    r.paint.width = 96;
    r.paint.height = 64;
    return r;
}

TEST(ArtworkRecipes, EntriesTakeTheDefaultsThenTheirOwnValues)
{
    // The first entry sets nothing beyond name, prompt and seed, so size, steps, scheduler and
    // quality all come from defaults. The second overrides height, scheduler and format, yet its
    // width still falls back to 300.
    auto recipes = parseOk(R"({
      "defaults": {"width": 300, "height": 200, "steps": 12, "scheduler": "ddim", "quality": 70},
      "artwork": [
        {"name": "plain", "prompt": "a fox", "seed": 7},
        {"name": "Oil Paint", "prompt": "oil", "seed": -3, "height": 90, "scale": 3.5, "blur": 4,
         "format": "png", "scheduler": "pndm"}
      ]})");
    ASSERT_EQ(recipes.size(), 2u);
    const auto& a = recipes[0];
    EXPECT_EQ(a.name, "plain");
    EXPECT_EQ(a.paint.prompt, "a fox");
    EXPECT_EQ(a.paint.seed, 7);
    EXPECT_EQ(a.paint.width, 300);
    EXPECT_EQ(a.paint.height, 200);
    EXPECT_EQ(a.paint.steps, 12);
    EXPECT_EQ(a.paint.scale, 7.5) << "the painter's own default when neither level sets it";
    EXPECT_EQ(a.paint.scheduler, "ddim");
    EXPECT_EQ(a.quality, 70);
    EXPECT_EQ(a.format, ArtworkFormat::Jpeg);
    EXPECT_EQ(a.fileName(), "plain.jpg");
    const auto& b = recipes[1];
    EXPECT_EQ(b.paint.seed, -3);
    EXPECT_EQ(b.paint.width, 300);
    EXPECT_EQ(b.paint.height, 90);
    EXPECT_EQ(b.paint.scale, 3.5);
    EXPECT_EQ(b.paint.scheduler, "pndm");
    EXPECT_EQ(b.blur, 4);
    EXPECT_EQ(b.fileName(), "Oil Paint.png");
}

TEST(ArtworkRecipes, MistakesRejectTheWholeFile)
{
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each case pairs a faulty file with text its error must contain. Unknown keys are reported
    // with their path, as in defaults.sede, and a name that climbs out of the folder is refused
    // like a missing one.
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {"{\"artwork\": [", "not a JSON object"},
        {R"({"defaults": {}})", "artwork"},
        {R"({"artwork": [], "extra": 1})", "extra"},
        {R"({"defaults": {"sede": 1}, "artwork": []})", "defaults.sede"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1, "widht": 3}]})", "widht"},
        {R"({"artwork": [{"prompt": "p", "seed": 1}]})", "name"},
        {R"({"artwork": [{"name": "../up", "prompt": "p", "seed": 1}]})", "name"},
        {R"({"artwork": [{"name": "a", "seed": 1}]})", "prompt"},
        {R"({"artwork": [{"name": "a", "prompt": "", "seed": 1}]})", "prompt"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1.5}]})", "seed"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1, "width": 0}]})", "width"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1, "height": 4096}]})", "height"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1, "steps": "30"}]})", "steps"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1, "blur": 500}]})", "blur"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1, "format": "gif"}]})", "format"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1, "quality": 0}]})", "quality"},
        {R"({"artwork": [{"name": "a", "prompt": "p", "seed": 1}, {"name": "a", "prompt": "q", "seed": 2}]})",
         "repeats"},
    };
    for (const auto& c : cases) {
        auto recipes = parseArtworkRecipes(c.json);
        // ASSERT stops the case before error() would be read on a successful parse.
        ASSERT_FALSE(recipes) << c.json;
        EXPECT_NE(recipes.error().message.find(c.mentions), std::string::npos)
            << c.json << " -> " << recipes.error().message;
    }
}

TEST(ArtworkRecipes, ARecipeAlwaysGivesTheSameBytes)
{
    // `recipe` is a copy of each list element, so setting blur here never reaches the next
    // scheduler's recipe.
    for (auto recipe : {small("a", 11), small("b", 11, "euler_a")}) {
        for (bool blurred : {false, true}) {
            recipe.blur = blurred ? 6 : 0;
            auto first = renderArtwork(recipe);
            auto second = renderArtwork(recipe);
            ASSERT_TRUE(first && second) << recipe.name;
            EXPECT_EQ(*first, *second) << recipe.name << " blur " << recipe.blur;
            auto picture = Picture::decode(*first);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->pixelWidth(), 96);
            EXPECT_EQ(picture->pixelHeight(), 64);
        }
    }
    // The two recipes differ only in seed, so any difference in bytes comes from the seed.
    auto one = renderArtwork(small("a", 11));
    auto other = renderArtwork(small("a", 12));
    ASSERT_TRUE(one && other);
    EXPECT_NE(*one, *other) << "the seed picks the composition";
}

TEST(ArtworkRecipes, BlurredPicturesKeepOpaqueCornersAndSoftenDetail)
{
    // Rounding the blur's corners must not reach the saved picture: a PNG would keep
    // them as transparent holes, a JPEG as black corners.
    auto sharpRecipe = small("soft", 5);
    sharpRecipe.format = ArtworkFormat::Png;
    auto blurRecipe = sharpRecipe;
    blurRecipe.blur = 8;
    auto sharp = renderArtwork(sharpRecipe);
    auto blurred = renderArtwork(blurRecipe);
    ASSERT_TRUE(sharp && blurred);
    auto a = Picture::decode(*sharp);
    auto b = Picture::decode(*blurred);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->pixelWidth(), 96);
    // These are the four corner pixels of the 96 by 64 picture, where a blur's rounding would show
    // first.
    for (auto [x, y] : {std::pair{0, 0}, {95, 0}, {0, 63}, {95, 63}})
        EXPECT_EQ(b->pixel(x, y).a, 255) << x << "," << y;
    // Neighbouring pixels differ less once blurred.
    auto roughness = [](const Picture& p) {
        // Sums the absolute green difference between each pixel and its left neighbour. The
        // blurred sum must be under half of the sharp one.
        long total = 0;
        for (int y = 0; y < p.pixelHeight(); ++y)
            for (int x = 1; x < p.pixelWidth(); ++x)
                total += std::abs(int(p.pixel(x, y).g) - int(p.pixel(x - 1, y).g));
        return total;
    };
    EXPECT_LT(roughness(*b) * 2, roughness(*a));
}

TEST(ArtworkRecipes, WritingLeavesOnlyTheFinishedPicture)
{
    // Listing a new folder shows exactly what writeArtwork left behind. The space in the name
    // carries into the file name unchanged.
    test::TempDir dir;
    auto recipe = small("Low Poly", 3);
    ASSERT_TRUE(writeArtwork(recipe, dir.path()));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Low Poly.jpg"});
    // Reading the file back through Artwork by name checks both that it can be found and that it
    // has the recipe's size.
    EXPECT_EQ(Artwork(dir.path()).named("Low Poly").size(), (Size{96, 64}));
    // Writing into a folder that does not exist must report failure.
    EXPECT_FALSE(writeArtwork(recipe, dir.path() / "missing-folder"));
}

// Every picture the screens ask for by name is in the shipped recipes and was painted
// into this build's artwork folder at the recipe's size.
TEST(ShippedArtwork, EveryNamedPictureIsInTheRecipesAndTheBuild)
{
    auto recipes = readArtworkRecipes(Paths().resourceDir() / "artwork.json");
    ASSERT_TRUE(recipes) << recipes.error().message;
    std::map<std::string, ArtworkRecipe> byName;
    for (const auto& r : *recipes)
        byName.emplace(r.name, r);

    const Catalogue& catalogue = Catalogue::shared();
    std::vector<std::string> needed;
    for (const char* key : {"discoverImages", "styles", "colors"}) {
        const auto& list = catalogue.list(key);
        EXPECT_FALSE(list.empty()) << key;
        needed.insert(needed.end(), list.begin(), list.end());
    }
    // Only these onboarding numbers are required; 4 is not among them.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
        needed.push_back("onboarding" + std::to_string(i));
    for (int i = 1; i <= 15; ++i) {
        // Two digits plus the terminator; %02d gives BlurIM01 to BlurIM15 and BlurBG01 to
        // BlurBG15.
        char number[3];
        std::snprintf(number, sizeof number, "%02d", i);
        needed.push_back(std::string("BlurIM") + number);
        needed.push_back(std::string("BlurBG") + number);
    }

    // The folder is the one Artwork::folderFrom picks for an environment built from no variables.
    Artwork built(Artwork::folderFrom(environmentFrom({})));
    for (const auto& name : needed) {
        auto it = byName.find(name);
        ASSERT_NE(it, byName.end()) << name << " has no recipe";
        Picture picture = built.named(name);
        ASSERT_FALSE(picture.isEmpty()) << name << " was not painted into " << built.folder();
        EXPECT_EQ(picture.pixelWidth(), it->second.paint.width) << name;
        EXPECT_EQ(picture.pixelHeight(), it->second.paint.height) << name;
    }
}

} // namespace
} // namespace qm
