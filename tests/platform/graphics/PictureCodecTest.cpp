/*
 * Tests how Picture decodes, encodes and loads files, using the Fixtures encoders for real inputs
 * and hand-built headers for size limits. Covers sniffing the format from magic bytes, EXIF
 * orientation, premultiplied alpha, header-only loading through fromFile against full decoding,
 * limits on sides, area and file size, damaged input, and encoding back to JPEG or PNG. Most
 * checks go through pixel(), sizes and error messages; a few look straight at the cairo surface
 * behind bitmap().
 */
#include "Fixtures.h"

#include "platform/graphics/Picture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <random>
#include <thread>
#include <tuple>

namespace qm {
// Readable failure messages for pixel comparisons.
void PrintTo(const Rgba8& p, std::ostream* os)
{
    *os << "rgba(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
} // namespace qm

namespace qm::test {
namespace {

Rgba8 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return {r, g, b, a}; }

// Compares all four channels, alpha included, each within tol.
bool near(const Rgba8& x, const Rgba8& y, int tol)
{
    return std::abs(x.r - y.r) <= tol && std::abs(x.g - y.g) <= tol && std::abs(x.b - y.b) <= tol &&
           std::abs(x.a - y.a) <= tol;
}

void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 64 colours, so that GIF's palette holds them all.
Px pattern(int x, int y) { return {std::uint8_t(x % 8 * 32), std::uint8_t(y % 8 * 32), std::uint8_t(255 - x % 8 * 16), 255}; }

struct FormatCase {
    const char* name;
    ImageFormat format;
    // Takes width, height and the pixel function, and returns the encoded file.
    std::function<std::vector<std::uint8_t>(int, int, const PixelFn&)> make;
    int tolerance; // 0 for lossless formats
};

std::vector<FormatCase> allFormats()
{
    // Even quality 100 JPEG is lossy, hence a tolerance of 6.
    return {
        {"jpeg", ImageFormat::jpeg, [](int w, int h, const PixelFn& f) { return makeJpeg(w, h, f, 100); }, 6},
        {"png", ImageFormat::png, [](int w, int h, const PixelFn& f) { return makePng(w, h, f); }, 0},
        {"png-interlaced", ImageFormat::png, [](int w, int h, const PixelFn& f) { return makePng(w, h, f, true); }, 0},
        {"webp", ImageFormat::webp, [](int w, int h, const PixelFn& f) { return makeWebp(w, h, f); }, 0},
        {"gif", ImageFormat::gif, [](int w, int h, const PixelFn& f) { return makeGif(w, h, f); }, 0},
        {"gif-interlaced", ImageFormat::gif, [](int w, int h, const PixelFn& f) { return makeGif(w, h, f, true); }, 0},
    };
}

TEST(PictureCodec, EveryFormatDecodesToTheEncodedPixels)
{
    for (const auto& fc : allFormats()) {
        SCOPED_TRACE(fc.name);
        // 32 × 20 pixels at scale 2 are 16 × 10 points.
        auto bytes = fc.make(32, 20, pattern);
        EXPECT_EQ(sniffImageFormat(bytes), fc.format);
        auto pic = Picture::decode(bytes, 2.0);
        ASSERT_TRUE(pic.ok()) << pic.error().message;
        EXPECT_EQ(pic->pixelWidth(), 32);
        EXPECT_EQ(pic->pixelHeight(), 20);
        EXPECT_EQ(pic->size(), (Size{16, 10}));
        EXPECT_EQ(pic->scale(), 2.0);
        EXPECT_EQ(pic->sourceFormat(), fc.format);
        int worst = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 32; ++x) {
                Px e = pattern(x, y);
                Rgba8 got = pic->pixel(x, y);
                // Only the colour error is measured; alpha must be exactly opaque in every format.
                worst = std::max({worst, std::abs(got.r - e.r), std::abs(got.g - e.g), std::abs(got.b - e.b)});
                ASSERT_EQ(got.a, 255);
            }
        EXPECT_LE(worst, fc.tolerance);
    }
}

TEST(PictureCodec, TransparencyIsKeptAndPremultipliedInternally)
{
    auto half = [](int x, int) { return x < 4 ? Px{200, 100, 50, 128} : Px{0, 0, 0, 0}; };
    for (auto bytes : {makePng(8, 2, half), makeWebp(8, 2, half)}) {
        auto pic = Picture::decode(bytes);
        ASSERT_TRUE(pic.ok());
        // pixel() gives colour without premultiplication; the round trip through premultiplied
        // storage costs a little: 200·128/255 ≈ 100.4 is stored as 100 and reads back as about
        // 199.
        EXPECT_TRUE(near(pic->pixel(1, 1), rgba(200, 100, 50, 128), 1)) << int(pic->pixel(1, 1).r);
        EXPECT_EQ(pic->pixel(6, 0), rgba(0, 0, 0, 0));
        // Cairo's words hold colour already multiplied by alpha.
        auto* s = pic->bitmap();
        // Word 1 is pixel (1,0); in cairo's ARGB32 each pixel is a native-endian 32-bit word with
        // alpha in the top byte and red next.
        std::uint32_t word = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s))[1];
        EXPECT_EQ(word >> 24, 128u);
        EXPECT_NEAR(double(word >> 16 & 0xFF), 200 * 128 / 255.0, 1.0);
    }
    // GIF pixels are either fully opaque or use the transparent index, so exact values are
    // expected.
    auto gif = Picture::decode(makeGif(8, 2, [](int x, int) { return x < 4 ? Px{9, 9, 9, 255} : Px{0, 0, 0, 0}; }));
    ASSERT_TRUE(gif.ok());
    EXPECT_EQ(gif->pixel(0, 0), rgba(9, 9, 9));
    EXPECT_EQ(gif->pixel(7, 1).a, 0);
}

TEST(PictureCodec, FormatComesFromMagicBytesNotTheFileName)
{
    TempDir dir;
    // PNG bytes under a .jpg name.
    auto path = dir.path() / "really-a-png.jpg";
    writeFile(path, makePng(4, 4, pattern));
    auto pic = Picture::decodeFile(path);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic->sourceFormat(), ImageFormat::png);
    EXPECT_EQ(pic->sourcePath(), path);
}

// Displayed size and the colours of the displayed top-left and top-right corners for a
// 64 x 32 source whose quadrants are red, green / blue, white.
struct OrientationCase {
    int orientation;
    int width, height;
    Rgba8 topLeft, topRight;
};

TEST(PictureCodec, ExifOrientationIsApplied)
{
    // Each case gives the displayed corners of the red, green / blue, white source: orientation 6
    // turns it a quarter clockwise, so the displayed top-left is the source's bottom-left (blue)
    // and the top-right its top-left (red), and the sides swap to 32 × 64.
    const Rgba8 R = rgba(255, 0, 0), G = rgba(0, 255, 0), B = rgba(0, 0, 255), W = rgba(255, 255, 255);
    const OrientationCase cases[] = {
        {1, 64, 32, R, G}, {2, 64, 32, G, R}, {3, 64, 32, W, B}, {4, 64, 32, B, W},
        {5, 32, 64, R, B}, {6, 32, 64, B, R}, {7, 32, 64, W, G}, {8, 32, 64, G, W},
    };
    auto base = makeJpeg(64, 32, [](int x, int y) { return quadrants(x, y, 64, 32); }, 100);
    TempDir dir;
    for (bool bigEndian : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
            auto bytes = withExifOrientation(base, c.orientation, bigEndian);
            auto pic = Picture::decode(bytes);
            ASSERT_TRUE(pic.ok()) << pic.error().message;
            EXPECT_EQ(pic->pixelWidth(), c.width);
            EXPECT_EQ(pic->pixelHeight(), c.height);
            // The samples sit two pixels inside the corners, away from JPEG's blurring at the
            // quadrant edges.
            EXPECT_TRUE(near(pic->pixel(2, 2), c.topLeft, 8));
            EXPECT_TRUE(near(pic->pixel(c.width - 3, 2), c.topRight, 8));
            // The header-only path agrees on the displayed size.
            auto path = dir.path() / ("o" + std::to_string(c.orientation) + ".jpg");
            writeFile(path, bytes);
            // fromFile reads only the header, so it must apply the orientation to the size on its
            // own.
            auto lazy = Picture::fromFile(path);
            ASSERT_TRUE(lazy.ok());
            EXPECT_EQ(lazy->size(), (Size{double(c.width), double(c.height)}));
        }
}

TEST(PictureCodec, BrokenExifIsIgnored)
{
    auto base = makeJpeg(16, 8, pattern);
    auto bytes = withExifOrientation(base, 6, false);
    // Point the IFD offset far outside the segment.
    std::size_t tiff = 2 + 4 + 6;
    bytes[tiff + 4] = 0xFF, bytes[tiff + 5] = 0xFF;
    auto pic = Picture::decode(bytes);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic->pixelWidth(), 16);
    // An out-of-range orientation value is treated as none.
    auto odd = Picture::decode(withExifOrientation(base, 9, true));
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(odd->pixelWidth(), 16);
}

// Only a PNG signature and an IHDR chunk carrying the given sides, followed by zero filler: enough
// for a header check but nothing to decode.
std::vector<std::uint8_t> pngWithHeader(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto be = [&](std::uint32_t v) {
        out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    };
    be(w), be(h);
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes starting after the signature
    // and length.
    be(std::uint32_t(crc32(0, out.data() + 12, 17)));
    out.insert(out.end(), 64, 0);
    return out;
}

// Rewrites the sides in the baseline frame header; after the FF C0 marker come the length (2),
// precision (1), height (2) and width (2), hence offsets 5 to 8.
std::vector<std::uint8_t> jpegWithHeader(int w, int h)
{
    auto bytes = makeJpeg(8, 8, pattern);
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = std::uint8_t(h >> 8), bytes[i + 6] = std::uint8_t(h);
            bytes[i + 7] = std::uint8_t(w >> 8), bytes[i + 8] = std::uint8_t(w);
            return bytes;
        }
    ADD_FAILURE() << "no SOF0";
    return bytes;
}

std::vector<std::uint8_t> gifWithHeader(int w, int h)
{
    auto bytes = makeGif(8, 8, pattern);
    // Only the GIF's canvas size at bytes 6 to 9 changes, little-endian; the image inside stays 8
    // × 8.
    bytes[6] = std::uint8_t(w), bytes[7] = std::uint8_t(w >> 8);
    bytes[8] = std::uint8_t(h), bytes[9] = std::uint8_t(h >> 8);
    return bytes;
}

std::vector<std::uint8_t> webpWithHeader(int w, int h)
{
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    auto le32 = [&](std::uint32_t v) {
        out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
    };
    // The lossless header's 14-bit fields hold at most 16383, a side of 16384, so larger sides
    // need the extended header.
    if (w <= 16384 && h <= 16384) {
        // Lossless bitstream header: 14-bit width-1 and height-1.
        out.insert(out.end(), {'V', 'P', '8', 'L'});
        le32(64);
        out.push_back(0x2F);
        // Width − 1 fills the low 14 bits and height − 1 the next 14: 16384 × 1 gives 16383 and 0.
        le32(std::uint32_t(w - 1) | std::uint32_t(h - 1) << 14);
        out.insert(out.end(), 59, 0);
    } else {
        // Extended header: 24-bit canvas width-1 and height-1.
        out.insert(out.end(), {'V', 'P', '8', 'X'});
        le32(10);
        out.insert(out.end(), {0, 0, 0, 0});
        out.insert(out.end(), {std::uint8_t(w - 1), std::uint8_t((w - 1) >> 8), std::uint8_t((w - 1) >> 16)});
        out.insert(out.end(), {std::uint8_t(h - 1), std::uint8_t((h - 1) >> 8), std::uint8_t((h - 1) >> 16)});
        out.insert(out.end(), 64, 0);
    }
    // The RIFF size counts everything after its first 8 bytes.
    std::uint32_t riff = std::uint32_t(out.size() - 8);
    out[4] = std::uint8_t(riff), out[5] = std::uint8_t(riff >> 8), out[6] = std::uint8_t(riff >> 16), out[7] = std::uint8_t(riff >> 24);
    return out;
}

TEST(PictureCodec, OversizedHeadersAreRejectedBeforeDecoding)
{
    using Maker = std::vector<std::uint8_t> (*)(int, int);
    const std::pair<const char*, Maker> makers[] = {
        {"png", [](int w, int h) { return pngWithHeader(std::uint32_t(w), std::uint32_t(h)); }},
        {"jpeg", jpegWithHeader},
        {"gif", gifWithHeader},
        {"webp", webpWithHeader},
    };
    TempDir dir;
    // 20000 breaks the side limit; 9000 × 9000 keeps each side under it but breaks the area limit.
    for (auto [name, make] : makers)
        for (auto [w, h] : {std::pair{20000, 10}, std::pair{10, 20000}, std::pair{9000, 9000}}) {
            SCOPED_TRACE(::testing::Message() << name << " " << w << "x" << h);
            auto bytes = make(w, h);
            auto pic = Picture::decode(bytes);
            ASSERT_FALSE(pic.ok());
            EXPECT_NE(pic.error().message.find("not a picture"), std::string::npos) << pic.error().message;
            // The message must both mark the input as not a picture and give the reason.
            EXPECT_NE(pic.error().message.find("too large"), std::string::npos) << pic.error().message;
            auto path = dir.path() / name;
            writeFile(path, bytes);
            // The header-only path refuses the same files.
            EXPECT_FALSE(Picture::fromFile(path).ok());
        }
    // These bracket an area limit: 16384 · 4096 = 67,108,864 pixels passes while 8193 · 8192 =
    // 67,117,056 fails.
    EXPECT_TRUE(pictureDimensionsAllowed(16384, 4096));
    EXPECT_FALSE(pictureDimensionsAllowed(16385, 1));
    EXPECT_FALSE(pictureDimensionsAllowed(8193, 8192));
    EXPECT_FALSE(pictureDimensionsAllowed(0, 10));
}

TEST(PictureCodec, SidesUpToTheLimitPassTheHeaderAndOneMoreDoesNot)
{
    using Maker = std::vector<std::uint8_t> (*)(int, int);
    const std::pair<const char*, Maker> makers[] = {
        {"png", [](int w, int h) { return pngWithHeader(std::uint32_t(w), std::uint32_t(h)); }},
        {"jpeg", jpegWithHeader},
        {"gif", gifWithHeader},
        {"webp", webpWithHeader},
    };
    TempDir dir;
    for (auto [name, make] : makers)
        for (auto [w, h, allowed] : {std::tuple{16384, 1, true}, std::tuple{1, 16384, true}, std::tuple{16385, 1, false},
                                     std::tuple{1, 16385, false}}) {
            SCOPED_TRACE(::testing::Message() << name << " " << w << "x" << h);
            auto path = dir.path() / name;
            writeFile(path, make(w, h));
            auto pic = Picture::fromFile(path);
            // fromFile trusts the header alone here, so even these fake files load when their
            // sides are allowed.
            ASSERT_EQ(pic.ok(), allowed) << (pic.ok() ? "" : pic.error().message);
            if (allowed) {
                EXPECT_EQ(pic->pixelWidth(), w);
                EXPECT_EQ(pic->pixelHeight(), h);
            }
        }
}

TEST(PictureCodec, FilesOverTheSizeCapAreRefusedUnread)
{
    TempDir dir;
    auto png = makePng(4, 4, pattern);
    auto path = dir.path() / "huge.png";
    writeFile(path, png);
    ASSERT_TRUE(Picture::fromFile(path).ok());
    // A valid picture at the front of a (sparse) file of 512 MiB and one byte.
    std::filesystem::resize_file(path, (std::uintmax_t(512) << 20) + 1);
    for (auto pic : {Picture::fromFile(path), Picture::decodeFile(path)}) {
        ASSERT_FALSE(pic.ok());
        EXPECT_NE(pic.error().message.find("too large"), std::string::npos) << pic.error().message;
    }
}

TEST(PictureCodec, GifFrameStickingOutOfItsCanvasIsClipped)
{
    // An 8 x 8 frame placed at (3, 2) on a 6 x 6 canvas: only its top-left 3 x 4 shows.
    auto bytes = makeGif(8, 8, pattern);
    // Shrinks the canvas to 6 × 6, little-endian.
    bytes[6] = 6, bytes[7] = 0, bytes[8] = 6, bytes[9] = 0;
    std::size_t desc = 0;
    // The graphic control extension makeGif writes is 8 bytes long (21 F9 04, four data bytes, a
    // terminator), so the image descriptor starts right after it.
    for (std::size_t i = 13; i + 10 < bytes.size(); ++i)
        if (bytes[i] == 0x21 && bytes[i + 1] == 0xF9 && bytes[i + 2] == 0x04) {
            desc = i + 8;
            break;
        }
    ASSERT_EQ(bytes.at(desc), 0x2C);
    // Moves the frame to left 3, top 2; on a 6 × 6 canvas only columns 3 to 5 and rows 2 to 5 of
    // it show, its top-left 3 × 4.
    bytes[desc + 1] = 3, bytes[desc + 2] = 0, bytes[desc + 3] = 2, bytes[desc + 4] = 0;
    auto pic = Picture::decode(bytes);
    ASSERT_TRUE(pic.ok()) << pic.error().message;
    ASSERT_EQ(pic->pixelWidth(), 6);
    ASSERT_EQ(pic->pixelHeight(), 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            if (x < 3 || y < 2) {
                EXPECT_EQ(pic->pixel(x, y).a, 0);
            } else {
                Px want = pattern(x - 3, y - 2);
                EXPECT_EQ(pic->pixel(x, y), rgba(want.r, want.g, want.b));
            }
        }
}

TEST(PictureCodec, AnimatedWebpIsRefused)
{
    // RIFF/WEBP with an extended header announcing animation, one ANIM and one ANMF chunk
    // whose frame is a real lossless bitstream.
    auto still = makeWebp(4, 4, pattern);
    // Skips the 12-byte RIFF/WEBP header, keeping the VP8L chunk with its tag and size.
    std::vector<std::uint8_t> frame(still.begin() + 12, still.end()); // the VP8L chunk
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto chunk = [&](const char* tag, std::uint32_t size) {
        out.insert(out.end(), tag, tag + 4);
        le(size, 4);
    };
    chunk("VP8X", 10);
    le(0x02, 4); // animation flag
    // Canvas width − 1 and height − 1 of 3, i.e. 4 × 4, in 24-bit fields.
    le(3, 3), le(3, 3);
    chunk("ANIM", 6);
    le(0, 4), le(0, 2);
    chunk("ANMF", std::uint32_t(16 + frame.size()));
    // Frame x and y offsets, width − 1, height − 1 and duration in 3 bytes each, then one flags
    // byte: 16 bytes before the frame's chunk.
    le(0, 3), le(0, 3), le(3, 3), le(3, 3), le(100, 3), le(0, 1);
    out.insert(out.end(), frame.begin(), frame.end());
    // RIFF chunks are padded to an even length.
    if (out.size() % 2)
        out.push_back(0);
    std::uint32_t riff = std::uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + std::size_t(i)] = std::uint8_t(riff >> (8 * i));

    // The same frame decodes on its own, so the refusal below comes from the animation.
    ASSERT_TRUE(Picture::decode(still).ok());
    auto pic = Picture::decode(out);
    ASSERT_FALSE(pic.ok());
    EXPECT_NE(pic.error().message.find("animated"), std::string::npos) << pic.error().message;
}

TEST(PictureCodec, TruncatedAndGarbageInputFailsCleanly)
{
    // A fixed seed makes the damaged inputs the same on every run.
    std::mt19937 rng(7);
    for (const auto& fc : allFormats()) {
        SCOPED_TRACE(fc.name);
        auto bytes = fc.make(40, 24, pattern);
        // Any cut that loses picture data is an error, never a half picture or a crash.
        for (std::size_t len = 0; len + 2 < bytes.size(); len += 1 + len / 16) {
            auto pic = Picture::decode(std::span(bytes.data(), len));
            EXPECT_FALSE(pic.ok()) << "cut at " << len << " of " << bytes.size();
        }
        // Flipped bytes past the magic must not crash (the result may go either way).
        for (int round = 0; round < 200; ++round) {
            auto copy = bytes;
            for (int k = 0; k < 4; ++k)
                copy[12 + rng() % (copy.size() - 12)] ^= std::uint8_t(1 + rng() % 255);
            auto pic = Picture::decode(copy);
            if (pic.ok()) {
                // A damaged file that still decodes must still respect the size limits.
                EXPECT_TRUE(pictureDimensionsAllowed(pic->pixelWidth(), pic->pixelHeight()));
            }
        }
        // Earlier failures leave no decoder state behind.
        EXPECT_TRUE(Picture::decode(bytes).ok());
    }
    std::vector<std::uint8_t> garbage(4096);
    for (auto& b : garbage)
        b = std::uint8_t(rng());
    EXPECT_FALSE(Picture::decode(garbage).ok());
    EXPECT_FALSE(Picture::decode({}).ok());
}

TEST(PictureCodec, DamagedJpegDataIsAnErrorButHarmlessQuirksAreNot)
{
    auto bytes = makeJpeg(64, 64, pattern);
    std::size_t sos = 0;
    for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            sos = i;
            break;
        }
    ASSERT_GT(sos, 0u);
    // The scan data begins after the SOS marker and its segment, whose length field counts its own
    // two bytes.
    std::size_t scan = sos + 2 + (bytes[sos + 2] << 8 | bytes[sos + 3]);
    // Stuffed 0xFF bytes make runs of one bits, which no Huffman code may be.
    auto damaged = bytes;
    // Overwrites the middle third of the scan and leaves the last third, so the end marker
    // remains.
    for (std::size_t i = scan + (bytes.size() - scan) / 3; i + 4 < bytes.size() - (bytes.size() - scan) / 3; i += 2)
        damaged[i] = 0xFF, damaged[i + 1] = 0x00;
    auto bad = Picture::decode(damaged);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find("corrupt JPEG"), std::string::npos) << bad.error().message;

    // Padding before the end marker (some cameras write it) only raises a warning.
    auto padded = bytes;
    // Inserts two zero bytes before the final two, the end marker.
    padded.insert(padded.end() - 2, {0x00, 0x00});
    auto ok = Picture::decode(padded);
    ASSERT_TRUE(ok.ok()) << ok.error().message;
    EXPECT_EQ(ok->pixelWidth(), 64);
}

TEST(PictureCodec, FileBackedPictureDecodesLazilyAndKeepsItsPath)
{
    TempDir dir;
    auto path = dir.path() / "a.jpg";
    writeFile(path, makeJpeg(30, 20, [](int x, int y) { return quadrants(x, y, 30, 20); }, 100));
    // 30 × 20 pixels at scale 2 give 15 × 10 points, known from the header alone.
    auto pic = Picture::fromFile(path, 2.0);
    ASSERT_TRUE(pic.ok()) << pic.error().message;
    EXPECT_EQ(pic->size(), (Size{15, 10}));
    EXPECT_EQ(pic->pixelWidth(), 30);
    EXPECT_FALSE(pic->isDecoded());
    EXPECT_EQ(pic->sourcePath(), path);
    EXPECT_EQ(pic->sourceFormat(), ImageFormat::jpeg);

    // Every copy shares one decode, even when many threads ask at once.
    Picture copy = *pic;
    std::vector<cairo_surface_t*> seen(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { seen[i] = copy.bitmap(); });
    for (auto& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    for (auto* s : seen)
        EXPECT_EQ(s, seen[0]);
    EXPECT_TRUE(pic->isDecoded());
    EXPECT_TRUE(near(pic->pixel(1, 1), rgba(255, 0, 0), 8));
    EXPECT_EQ(cairo_image_surface_get_width(pic->bitmap()), 30);
}

TEST(PictureCodec, FileBackedPictureThatIsCorruptHasNoPixels)
{
    TempDir dir;
    auto bytes = makePng(20, 10, pattern);
    // Keep the header, damage the compressed data.
    for (std::size_t i = 40; i < bytes.size() - 12; ++i)
        bytes[i] = 0xAB;
    auto path = dir.path() / "broken.png";
    writeFile(path, bytes);
    auto pic = Picture::fromFile(path);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic->size(), (Size{20, 10}));
    // A failed lazy decode keeps the header's size but gives no surface, transparent pixels and no
    // JPEG encoding.
    EXPECT_EQ(pic->bitmap(), nullptr);
    EXPECT_EQ(pic->pixel(0, 0), rgba(0, 0, 0, 0));
    EXPECT_FALSE(pic->jpegData().ok());

    EXPECT_FALSE(Picture::fromFile(dir.path() / "missing.png").ok());
    auto text = dir.path() / "notes.png";
    writeFile(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
    EXPECT_FALSE(Picture::fromFile(text).ok());
    // Neither a folder nor a FIFO (which must not block the open) is a picture.
    std::filesystem::create_directory(dir.path() / "folder.png");
    EXPECT_FALSE(Picture::fromFile(dir.path() / "folder.png").ok());
    auto fifo = dir.path() / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Picture::fromFile(fifo).ok());
}

TEST(PictureCodec, HeaderBehindLargeMetadataIsStillFound)
{
    auto bytes = makeJpeg(12, 9, pattern);
    // Three 60 KB comment segments push the frame header past the first read window.
    std::vector<std::uint8_t> com{0xFF, 0xFE, 0xEA, 0x60};
    com.resize(4 + 0xEA60 - 2, 'x');
    for (int i = 0; i < 3; ++i)
        bytes.insert(bytes.begin() + 2, com.begin(), com.end());
    TempDir dir;
    auto path = dir.path() / "meta.jpg";
    writeFile(path, bytes);
    auto pic = Picture::fromFile(path);
    ASSERT_TRUE(pic.ok()) << pic.error().message;
    EXPECT_EQ(pic->size(), (Size{12, 9}));
    EXPECT_NE(pic->bitmap(), nullptr);
}

TEST(PictureCodec, JpegAtQualityHundredRoundTripsClosely)
{
    // Smooth gradients with a little noise: what photos look like to the encoder.
    std::mt19937 rng(3);
    auto pic = Picture::draw({64, 48}, 1, [](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 64, 48);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.2, 0.4);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.5, 0.9);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
    auto jpeg = pic.jpegData();
    ASSERT_TRUE(jpeg.ok());
    tjhandle tj = tjInitDecompress();
    int w, h, sub, cs;
    ASSERT_EQ(tjDecompressHeader3(tj, jpeg->data(), jpeg->size(), &w, &h, &sub, &cs), 0);
    tjDestroy(tj);
    // jpegData keeps full chroma resolution.
    EXPECT_EQ(sub, TJSAMP_444);
    auto back = Picture::decode(*jpeg);
    ASSERT_TRUE(back.ok()) << back.error().message;
    double total = 0;
    int worst = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            Rgba8 a = pic.pixel(x, y), b = back->pixel(x, y);
            for (int d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
                total += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    // Mean error below 0.8 per channel and no channel off by more than 4.
    EXPECT_LT(total / (64 * 48 * 3), 0.8);
    EXPECT_LE(worst, 4);

    TempDir dir;
    ASSERT_TRUE(pic.writeJPEG(dir.path() / "out.jpg").ok());
    auto reread = Picture::decodeFile(dir.path() / "out.jpg");
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread->pixelWidth(), 64);
    // No out.jpg.tmp is left beside the written file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.jpg.tmp"));
    // A missing folder makes the write fail rather than create it.
    EXPECT_FALSE(pic.writeJPEG(dir.path() / "no-such-dir" / "x.jpg").ok());
}

TEST(PictureCodec, PackedRgbEncodesInChannelOrderAtEitherChromaResolution)
{
    // Flat 16-pixel blocks of pure colours: a swapped channel or a wrong stride shows at
    // the block centres whatever the chroma resolution.
    const Rgba8 colours[] = {rgba(230, 20, 20), rgba(20, 230, 20), rgba(20, 20, 230), rgba(240, 200, 40)};
    const int w = 64, h = 32;
    // Packed RGB: three bytes per pixel, rows with no padding.
    std::vector<std::uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba8& c = colours[x / 16];
            std::uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    for (auto [chroma, sampling] : {std::pair{JpegChroma::full, TJSAMP_444}, std::pair{JpegChroma::half, TJSAMP_420}}) {
        auto jpeg = encodeJPEGFromRGB(rgb, w, h, 95, chroma);
        ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
        tjhandle tj = tjInitDecompress();
        int dw, dh, sub, cs;
        ASSERT_EQ(tjDecompressHeader3(tj, jpeg->data(), jpeg->size(), &dw, &dh, &sub, &cs), 0);
        tjDestroy(tj);
        EXPECT_EQ(sub, sampling);
        auto back = Picture::decode(*jpeg);
        ASSERT_TRUE(back.ok()) << back.error().message;
        ASSERT_EQ(back->pixelWidth(), w);
        ASSERT_EQ(back->pixelHeight(), h);
        for (int i = 0; i < 4; ++i)
            EXPECT_PRED3(near, back->pixel(i * 16 + 8, 16), colours[i], 6) << "block " << i;
    }
    // The span must hold exactly the pixels the sides announce.
    EXPECT_FALSE(encodeJPEGFromRGB(std::span(rgb).first(rgb.size() - 1), w, h, 95, JpegChroma::half).ok());
    // 65 · 32 · 3 bytes would be needed, more than rgb holds.
    EXPECT_FALSE(encodeJPEGFromRGB(rgb, w + 1, h, 95, JpegChroma::half).ok());
    EXPECT_FALSE(encodeJPEGFromRGB({}, 0, 0, 95, JpegChroma::half).ok());
}

TEST(PictureCodec, PngEncodingIsLosslessIncludingAlpha)
{
    auto src = Picture::decode(makePng(16, 16, [](int x, int y) {
        // The right half is fully transparent, and its colour is lost once premultiplied, so the
        // round trip is compared against the decoded source, not the generator.
        return Px{std::uint8_t(x * 16), std::uint8_t(y * 16), 77, std::uint8_t(x < 8 ? 255 : 0)};
    }));
    ASSERT_TRUE(src.ok());
    auto png = src->pngData();
    ASSERT_TRUE(png.ok());
    auto back = Picture::decode(*png);
    ASSERT_TRUE(back.ok());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(back->pixel(x, y), src->pixel(x, y)) << x << "," << y;
}

TEST(Picture, EmptyPictureHasNoPixelsAndEncodesToNothing)
{
    Picture empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.size(), (Size{0, 0}));
    EXPECT_EQ(empty.bitmap(), nullptr);
    EXPECT_FALSE(empty.jpegData().ok());
    EXPECT_FALSE(empty.pngData().ok());
    EXPECT_TRUE(Picture::draw({0, 10}, 1, nullptr).isEmpty());
    // Zero width and a side over the limit both give the empty picture.
    EXPECT_TRUE(Picture::draw({20000, 10}, 1, nullptr).isEmpty());
}

TEST(Picture, DrawingUsesPointsAndRoundsPixelsUp)
{
    auto pic = Picture::draw({10.5, 4}, 2, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 1);
        // The rectangle spans points 5 to 10.5, which at scale 2 are pixels 10 to 21, so pixel 9
        // stays clear and pixel 10 is blue.
        cairo_rectangle(cr, 5, 0, 5.5, 4); // right half, in points
        cairo_fill(cr);
    });
    EXPECT_EQ(pic.size(), (Size{10.5, 4}));
    EXPECT_EQ(pic.pixelWidth(), 21);
    EXPECT_EQ(pic.pixelHeight(), 8);
    EXPECT_EQ(pic.pixel(9, 3).a, 0);
    EXPECT_EQ(pic.pixel(10, 3), rgba(0, 0, 255));
    // Fractions round up: 341.33 needs 342 pixels; a value that should be exactly 100 must not
    // become 101, and a negative size gives 0.
    EXPECT_EQ(Picture::pixelsFor(341.33, 1), 342);
    EXPECT_EQ(Picture::pixelsFor(100.0 / 3.0 * 3.0, 1), 100);
    EXPECT_EQ(Picture::pixelsFor(-1, 1), 0);
}

TEST(Picture, WrapsSurfacesOfAnyImageFormat)
{
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 2);
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_rgb(cr, 1, 0.5, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // A 4 × 2 RGB24 surface at scale 2 is 2 × 1 points; its 0.5 green channel reads back as about
    // 128.
    auto pic = Picture::fromSurface(rgb, 2);
    cairo_surface_destroy(rgb); // the picture keeps what it needs
    EXPECT_EQ(pic.size(), (Size{2, 1}));
    EXPECT_TRUE(near(pic.pixel(3, 1), rgba(255, 128, 0), 1));

    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 3);
    auto shared = Picture::fromSurface(argb);
    // An ARGB32 surface is used as it is, not converted.
    EXPECT_EQ(shared.bitmap(), argb);
    cairo_surface_destroy(argb);
    Picture copy = shared;
    EXPECT_TRUE(copy.isSameAs(shared));
    // A null surface gives the empty picture.
    EXPECT_TRUE(Picture::fromSurface(nullptr).isEmpty());
}

} // namespace
} // namespace qm::test
