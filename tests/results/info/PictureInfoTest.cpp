/*
 * Checks the text helpers behind a picture's info line: byte counts given a unit, point sizes read
 * as whole numbers, and the encoded size taken from a full-quality JPEG, with no picture reading
 * 0x0 and no size.
 */
#include "results/info/PictureInfo.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PictureInfo, ByteCountsTakeTheUnitOfTheirThreshold)
{
    // Each pair sits at a unit boundary, and counts truncate: 1000 still reads in bytes, 1001
    // reads 1KB, and 523999 reads 523KB.
    const struct {
        size_t bytes;
        const char* text;
    } cases[] = {
        {0, "0bytes"},          {1000, "1000bytes"},        {1001, "1KB"},
        {523999, "523KB"},      {1000999, "1000KB"},        {1001000, "1MB"},
        {1000999999, "1000MB"}, {1001000000, "1GB"},        {5500000000ull, "5GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(byteCountText(c.bytes), c.text) << c.bytes;
}

TEST(PictureInfo, SizeTextTruncatesPointsAndReadsZeroWithoutAPicture)
{
    Picture picture = Picture::draw({512.9, 768.2}, 1, [](cairo_t*) {});
    EXPECT_EQ(pictureSizeText(picture), "512x768");
    EXPECT_EQ(pictureSizeText(std::nullopt), "0x0");
    EXPECT_EQ(encodedSizeText(std::nullopt), std::nullopt);
}

TEST(PictureInfo, EncodedSizeIsThatOfTheJpegAtFullQuality)
{
    Picture picture = Picture::draw({64, 48}, 1, [](cairo_t*) {});
    auto jpeg = picture.jpegData(100);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(encodedSizeText(picture), byteCountText(jpeg->size()));
}

} // namespace
} // namespace qm
