/*
 * Checks picture lookup by name in an artwork folder. A name maps to a JPEG or PNG file there, the
 * picture reads only its header until its pixels are needed, and one picture is shared per name
 * and scale. Names that are missing, unreadable, point outside the folder or break the plain-name
 * rules give the empty picture, as do scales that are zero, negative, infinite or NaN. The folder
 * comes from an environment variable, or else from the build tree.
 */
#include "platform/graphics/Artwork.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace {

// A 40 x 20 pixel picture, red left half and blue right half.
Picture twoTone()
{
    // Drawn at scale 1, so its 40 x 20 points are also 40 x 20 pixels.
    return Picture::draw(Size{40, 20}, 1.0, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 20, 20);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, 20, 0, 20, 20);
        cairo_fill(cr);
    });
}

TEST(Artwork, FindsJpegThenPngFileBackedAndDecodedOnFirstUse)
{
    test::TempDir dir;
    ASSERT_TRUE(twoTone().writeJPEG(dir.path() / "Oil Paint.jpg"));
    ASSERT_TRUE(twoTone().writePNG(dir.path() / "Arrow.png"));
    Artwork artwork(dir.path());

    Picture jpeg = artwork.named("Oil Paint");
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_FALSE(jpeg.isDecoded()) << "only the header is read until the pixels are needed";
    // The size is known from the header alone, before any decoding.
    EXPECT_EQ(jpeg.size(), (Size{40, 20}));
    EXPECT_EQ(jpeg.sourcePath(), dir.path() / "Oil Paint.jpg");
    // Reading a pixel forces the decode. JPEG is lossy, which is why red and blue are checked with
    // margins instead of exact values.
    Rgba8 left = jpeg.pixel(5, 10);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
    EXPECT_TRUE(artwork.named("Oil Paint").isSameAs(jpeg)) << "one picture per name and scale";

    Picture png = artwork.named("Arrow", 2.0);
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(png.size(), (Size{20, 10})) << "points are pixels over the scale";
    // pixel takes pixel coordinates. x 30 lies past the 20-point width but inside the 40-pixel
    // right half, which stays pure blue in a lossless PNG.
    EXPECT_EQ(png.pixel(30, 10), (Rgba8{0, 0, 255, 255}));
}

TEST(Artwork, MissingUnreadableAndUnsafeNamesGiveTheEmptyPicture)
{
    test::TempDir dir;
    auto inside = dir.path() / "inside";
    std::filesystem::create_directories(inside / "sub");
    ASSERT_TRUE(twoTone().writeJPEG(dir.path() / "outside.jpg"));
    ASSERT_TRUE(twoTone().writeJPEG(inside / "sub" / "deep.jpg"));
    ASSERT_TRUE(twoTone().writeJPEG(inside / ".hidden.jpg"));
    // garbage.jpg has the right extension but no picture data, and folder.jpg below is a
    // directory. Both must give the empty picture.
    std::ofstream(inside / "garbage.jpg") << "not a picture";
    std::filesystem::create_directories(inside / "folder.jpg");
    Artwork artwork(inside);

    const std::string tooLong(129, 'a');
    // Covers climbing out with .., both kinds of path separator, a hidden file, a newline and a
    // 129-character name.
    for (const std::string& name : std::vector<std::string>{"nowhere", "garbage", "folder", "", "../outside", "sub/deep", "sub\\deep", ".hidden",
                             "..", "line\nbreak", tooLong})
        EXPECT_TRUE(artwork.named(name).isEmpty()) << name;
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_TRUE(artwork.named("outside", scale).isEmpty()) << scale;
}

TEST(Artwork, NameRules)
{
    struct Case {
        std::string name;
        bool plain;
    };
    // These cases allow 1 to 128 characters, including non-ASCII letters and spaces. They refuse a
    // leading dot, a slash, a backslash, a NUL and a tab.
    const Case cases[] = {
        {"discover01", true}, {"Oil Paint", true},  {"SC-check", true},       {"Café", true},
        {std::string(128, 'x'), true},              {std::string(129, 'x'), false},
        {"", false},          {".", false},         {"..", false},            {".x", false},
        {"a/b", false},       {"a\\b", false},      {std::string("a\0b", 3), false}, {"tab\there", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Artwork::isPlainName(c.name), c.plain) << c.name;
}

TEST(Artwork, FolderComesFromTheEnvironmentElseTheBuildTree)
{
    EXPECT_EQ(Artwork::folderFrom(environmentFrom({{"QUILLMERE_ARTWORK_DIR", "/opt/pictures"}})), "/opt/pictures");
    auto built = Artwork::folderFrom(environmentFrom({}));
    // Without the variable, the folder is an absolute path whose last part is artwork.
    EXPECT_EQ(built.filename(), "artwork");
    EXPECT_TRUE(built.is_absolute()) << built;
    EXPECT_EQ(Artwork::folderFrom(environmentFrom({{"QUILLMERE_ARTWORK_DIR", ""}})), built) << "empty counts as unset";
}

} // namespace
} // namespace qm
