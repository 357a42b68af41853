/*
 * Checks that settings metadata written into PNG and JPEG files reads back unchanged, and that
 * text, comment and XMP blocks from other tools are read or skipped without stopping the picture
 * from decoding. Small checkerboard fixtures are either re-encoded with metadata through
 * encodePicture, or have raw PNG chunks and JPEG segments spliced in by hand, so the reader also
 * meets bytes it did not write. parseXmpPacket and the parseParameters/formatParameters pair are
 * also tested on their own, the latter on a table of inputs and as a round trip.
 */
#include "Fixtures.h"

#include "platform/graphics/Picture.h"
#include "platform/graphics/PictureMetadata.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace qm::test {
namespace {

// Alternates two opaque colours in 4 x 4 pixel blocks: (0,0) gives x/4 + y/4 = 0, the blue one,
// and (4,0) gives 1, the near-white one.
Px checker(int x, int y) { return (x / 4 + y / 4) % 2 ? Px{250, 250, 250, 255} : Px{10, 40, 200, 255}; }

PictureMetadata sampleMetadata()
{
    PictureMetadata m;
    m.fields = {{"prompt", "a \"quoted\" cat & <dog>\nsecond line, é ☂"},
                {"steps", "35"},
                {"seed", "-42"},
                {"recordId", "1734150000.5"}};
    m.parameters = formatParameters({"a cat", "blurry", {{"Steps", "35"}, {"Sampler", "k_lms"}, {"Size", "512x384"}}});
    return m;
}

std::vector<std::uint8_t> encoded(const char* format, const PictureMetadata& m)
{
    // Only the exact string "jpeg" picks the JPEG fixture and encoder; anything else gives PNG.
    // The picture is decoded first because encodePicture takes a Picture, not file bytes.
    auto picture = Picture::decode(std::string(format) == "jpeg" ? makeJpeg(16, 12, checker) : makePng(16, 12, checker));
    EXPECT_TRUE(picture);
    auto bytes = encodePicture(*picture, std::string(format) == "jpeg" ? ImageFormat::jpeg : ImageFormat::png, m, 95);
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}


void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// A PNG chunk written by hand, as another tool would, inserted after IHDR.
std::vector<std::uint8_t> withPngChunk(std::vector<std::uint8_t> png, const char* type, const std::string& data)
{
    std::vector<std::uint8_t> chunk;
    appendBe32(chunk, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, so crc32 runs twice, chaining the
    // running value.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    appendBe32(chunk, std::uint32_t(crc));
    // Offset 33 is the 8-byte PNG signature plus IHDR (4 length + 4 type + 13 data + 4 CRC = 25
    // bytes), so the new chunk lands directly after IHDR.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// A JPEG segment written by hand, inserted right after SOI.
std::vector<std::uint8_t> withJpegSegment(std::vector<std::uint8_t> jpeg, std::uint8_t marker, const std::string& payload)
{
    // The big-endian length counts its own two bytes but not the marker: a 300-byte payload gives
    // 302, written as 0x01 0x2E.
    std::vector<std::uint8_t> seg{0xFF, marker, std::uint8_t((payload.size() + 2) >> 8),
                                  std::uint8_t((payload.size() + 2) & 0xFF)};
    seg.insert(seg.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.begin() + 2, seg.begin(), seg.end());
    return jpeg;
}

// The explicit length 29 keeps the trailing NUL that ends the JPEG XMP identifier; built from the
// literal alone the string would stop before it.
const std::string kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);

class MetadataRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(MetadataRoundTrip, WrittenSettingsReadBackAndThePictureStillDecodes)
{
    PictureMetadata m = sampleMetadata();
    auto bytes = encoded(GetParam(), m);
    EXPECT_EQ(readPictureMetadata(bytes), m);

    auto decoded = Picture::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 16);
    EXPECT_EQ(decoded->pixelHeight(), 12);
    auto header = readImageHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 16);

    // Without metadata nothing is added and nothing is read.
    auto plain = encoded(GetParam(), {});
    EXPECT_TRUE(readPictureMetadata(plain).empty());
    EXPECT_LT(plain.size(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, MetadataRoundTrip, ::testing::Values("jpeg", "png"));

TEST(PictureMetadata, ReadsTheParametersTextAnotherToolWrote)
{
    const std::string text = "portrait of a knight, oil\nhighly detailed\nNegative prompt: lowres, bad hands\n"
                             "Steps: 28, Sampler: DPM++ 2M Karras, CFG scale: 6.5, Seed: 1234567890, Size: 512x768, "
                             "Model: \"v1, pruned\"";
    // A tEXt chunk is a keyword, one NUL separator, then the text; the JPEG copy carries the same
    // text in a 0xFE comment segment.
    auto png = withPngChunk(makePng(8, 8, checker), "tEXt", "parameters" + std::string(1, '\0') + text);
    auto jpeg = withJpegSegment(makeJpeg(8, 8, checker), 0xFE, text);
    for (const auto& bytes : {png, jpeg}) {
        PictureMetadata m = readPictureMetadata(bytes);
        EXPECT_TRUE(m.fields.empty());
        ASSERT_EQ(m.parameters, text);
        auto p = parseParameters(m.parameters);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->prompt, "portrait of a knight, oil\nhighly detailed");
        EXPECT_EQ(p->negativePrompt, "lowres, bad hands");
        EXPECT_EQ(p->setting("Sampler"), "DPM++ 2M Karras");
        EXPECT_EQ(p->setting("CFG scale"), "6.5");
        EXPECT_EQ(p->setting("Size"), "512x768");
        // The quoted value keeps its comma and loses its quotes, so a comma inside quotes does not
        // end a setting.
        EXPECT_EQ(p->setting("Model"), "v1, pruned");
        EXPECT_TRUE(Picture::decode(bytes));
    }
    // A comment that is not a settings text is no settings.
    EXPECT_TRUE(readPictureMetadata(withJpegSegment(makeJpeg(8, 8, checker), 0xFE, "made with love")).empty());
}

TEST(PictureMetadata, OversizedOrMalformedPacketsAreIgnoredAndThePictureDecodes)
{
    std::string ns(kSettingsNamespace);
    // The prompt attribute alone is 1 << 20 = 1,048,576 characters, so the packet exceeds 1 MiB.
    std::string huge = "<x:xmpmeta><rdf:Description xmlns:q=\"" + ns + "\" q:prompt=\"" + std::string(1 << 20, 'a') + "\"/>";
    // After its keyword an iTXt chunk needs a NUL separator, compression flag 0, compression
    // method 0 and two empty NUL-terminated strings for language and translated keyword: five zero
    // bytes.
    std::string itxtHead = "XML:com.adobe.xmp" + std::string(5, '\0');
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"png 1 MiB packet", withPngChunk(makePng(8, 8, checker), "iTXt", itxtHead + huge)},
        {"png unterminated attribute",
         withPngChunk(makePng(8, 8, checker), "iTXt", itxtHead + "<d xmlns:q=\"" + ns + "\" q:prompt=\"never closed")},
        {"jpeg bad entity",
         withJpegSegment(makeJpeg(8, 8, checker), 0xE1, kXmpHeader + "<d xmlns:q=\"" + ns + "\" q:seed=\"&bogus;\"/>")},
        {"jpeg binary junk", withJpegSegment(makeJpeg(8, 8, checker), 0xE1, kXmpHeader + std::string(300, '\xFF'))},
        {"jpeg other namespace",
         withJpegSegment(makeJpeg(8, 8, checker), 0xE1, kXmpHeader + "<d xmlns:q=\"urn:other\" q:seed=\"1\"/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(readPictureMetadata(c.bytes).fields.empty());
        auto decoded = Picture::decode(c.bytes);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded->pixelWidth(), 8);
    }
}

TEST(PictureMetadata, XmpReadingToleratesOtherWriters)
{
    // The prefix z is bound to the settings namespace, so z:prompt and z:steps are read while
    // other:x and rdf:about are not; &amp;, &#10; and &#x2602; must decode to &, a newline and
    // U+2602.
    std::string ns(kSettingsNamespace);
    // Another prefix, single quotes, character references.
    auto fields = parseXmpPacket("<x:xmpmeta><rdf:RDF><rdf:Description rdf:about='' xmlns:z='" + ns +
                                 "' z:prompt='tea &amp; cake&#10;&#x2602;' other:x='1' z:steps=\"20\"></rdf:Description>");
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, (std::vector<PictureMetadata::Field>{{"prompt", "tea & cake\n\u2602"}, {"steps", "20"}}));
    // One bad character reference, here to code point 0, rejects the whole packet, even though q:a
    // before it is valid.
    EXPECT_FALSE(parseXmpPacket("<d xmlns:q=\"" + ns + "\" q:a=\"1\" q:b=\"&#0;\"/>"));
    EXPECT_FALSE(parseXmpPacket("no xml at all"));
}

TEST(PictureMetadata, ParametersTextTable)
{
    // CRLF line ends are accepted, while text with no settings line, an unclosed quote or nothing
    // at all must fail to parse.
    struct Case {
        const char* text;
        bool parses;
        const char* prompt;
        const char* negative;
        const char* steps;
    } cases[] = {
        {"a cat\nSteps: 20, Seed: 5", true, "a cat", "", "20"},
        {"a cat\r\nNegative prompt: dog\r\nSteps: 20\r\n", true, "a cat", "dog", "20"},
        {"Negative prompt: only this\nSteps: 9", true, "", "only this", "9"},
        {"Steps: 3", true, "", "", "3"},
        {"just a prompt", false, "", "", ""},
        {"a cat\nSeed: \"unclosed", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = parseParameters(c.text);
        ASSERT_EQ(bool(p), c.parses);
        if (!p)
            continue;
        EXPECT_EQ(p->prompt, c.prompt);
        EXPECT_EQ(p->negativePrompt, c.negative);
        EXPECT_EQ(p->setting("Steps"), c.steps);
    }
    // What we write reads back, quoting included.
    ParametersText written{"line one\nline two", "no: text", {{"Steps", "7"}, {"Model", "a, \"b\""}}};
    auto back = parseParameters(formatParameters(written));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->prompt, written.prompt);
    EXPECT_EQ(back->negativePrompt, written.negativePrompt);
    EXPECT_EQ(back->settings, written.settings);
}

} // namespace
} // namespace qm::test
