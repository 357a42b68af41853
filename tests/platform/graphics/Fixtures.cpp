/*
 * Builds small encoded pictures in memory with each format's reference library from a callback
 * that gives the colour of every pixel, and splices an EXIF orientation into a JPEG. The rgba
 * helper samples the callback into tightly packed RGBA rows that the JPEG, PNG and WebP encoders
 * read directly, while the GIF maker builds its own palette from the distinct colours it meets.
 * Each maker returns the whole file as bytes; the JPEG, PNG and WebP makers throw runtime_error
 * when their encoder reports failure.
 */
#include "Fixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <map>
#include <stdexcept>

namespace qm::test {

namespace {

// Rows are packed with no padding, so the stride is w·4; the size is computed in size_t so w·h·4
// cannot overflow int.
std::vector<std::uint8_t> rgba(int w, int h, const PixelFn& fn)
{
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px p = fn(x, y);
            std::uint8_t* o = &px[(std::size_t(y) * w + x) * 4];
            o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
        }
    return px;
}

} // namespace

Px quadrants(int x, int y, int w, int h)
{
    // Halves use integer division, so for odd sides the right or bottom part is one larger: with w
    // = 5, columns 2 to 4 count as right.
    bool right = x >= w / 2, bottom = y >= h / 2;
    if (!bottom)
        return right ? Px{0, 255, 0, 255} : Px{255, 0, 0, 255};
    return right ? Px{255, 255, 255, 255} : Px{0, 0, 255, 255};
}

std::vector<std::uint8_t> makeJpeg(int w, int h, const PixelFn& fn, int quality)
{
    auto px = rgba(w, h, fn);
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // TJSAMP_444 keeps full chroma resolution, so colour boundaries survive; the library allocates
    // buf, which is copied out and then released with tjFree.
    if (tjCompress2(tj, px.data(), w, w * 4, h, TJPF_RGBA, &buf, &size, TJSAMP_444, quality, 0) != 0)
        throw std::runtime_error("tjCompress2 failed");
    std::vector<std::uint8_t> out(buf, buf + size);
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

std::vector<std::uint8_t> makePng(int w, int h, const PixelFn& fn, bool interlaced)
{
    auto px = rgba(w, h, fn);
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, and the jump is turned into an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("png write failed");
    // The write callback appends every block libpng emits to out, found again through the I/O
    // pointer; no flush callback is needed for memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    // Eight bits per RGBA channel; Adam7 interlacing when asked for.
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Row pointers point into px itself, so no pixel is copied.
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y)
        rows[y] = &px[std::size_t(y) * w * 4];
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> makeWebp(int w, int h, const PixelFn& fn, bool lossless)
{
    auto px = rgba(w, h, fn);
    std::uint8_t* buf = nullptr;
    // Lossy WebP uses quality 90; both encoders return 0 on failure and allocate buf, which must
    // go back through WebPFree.
    std::size_t size = lossless ? WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &buf)
                                : WebPEncodeRGBA(px.data(), w, h, w * 4, 90, &buf);
    if (!size)
        throw std::runtime_error("webp encode failed");
    std::vector<std::uint8_t> out(buf, buf + size);
    WebPFree(buf);
    return out;
}

std::vector<std::uint8_t> makeGif(int w, int h, const PixelFn& fn, bool interlaced)
{
    // Index 0 is transparent; the rest are the picture's distinct colours.
    std::map<std::uint32_t, int> index;
    // The pixels vector starts zeroed, so transparent pixels, which are skipped, keep index 0.
    std::vector<GifColorType> colours{{0, 0, 0}};
    std::vector<GifPixelType> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Px p = fn(x, y);
            if (p.a == 0)
                continue;
            // Only red, green and blue make the key, so any alpha other than 0 is written as
            // opaque and shares the colour's entry.
            std::uint32_t key = p.r << 16 | p.g << 8 | p.b;
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, int(colours.size())).first;
                colours.push_back({p.r, p.g, p.b});
            }
            pixels[std::size_t(y) * w + x] = GifPixelType(it->second);
        }
    // GIF colour tables come in powers of two, so the palette is padded, e.g. from 5 entries to 8;
    // n & (n − 1) is zero only for powers of two.
    while (colours.size() < 256 && (colours.size() & (colours.size() - 1)))
        colours.push_back({0, 0, 0});
    // A picture with no opaque pixel leaves one entry, itself a power of two, and the smallest
    // table GIF allows has two.
    if (colours.size() < 2)
        colours.push_back({0, 0, 0});
    std::vector<std::uint8_t> out;
    int err = 0;
    // giflib hands each block of output to this function, which appends it to out through UserData
    // and returns n to report it all written.
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* g, const GifByteType* d, int n) {
                                    auto* v = static_cast<std::vector<std::uint8_t>*>(g->UserData);
                                    v->insert(v->end(), d, d + n);
                                    return n;
                                },
                                &err);
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // Asks for the GIF89a header, which the graphics control extension below needs.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, w, h, 8, 0, map);
    GifByteType gce[4] = {1, 0, 0, 0}; // transparent colour flag, index 0
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    // Once the interlaced flag is set, rows are written in the four-pass order, not top to bottom.
    EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr);
    if (interlaced) {
        // The passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd
        // from 1; for h = 8 that is rows 0, 4, 2, 6, 1, 3, 5, 7.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass])
                EGifPutLine(gif, &pixels[std::size_t(y) * w], w);
    } else {
        for (int y = 0; y < h; ++y)
            EGifPutLine(gif, &pixels[std::size_t(y) * w], w);
    }
    // Closing writes the trailer and frees the GifFileType.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, int orientation, bool bigEndian)
{
    // Writes multi-byte fields in the byte order the TIFF header announces, 'MM' for big-endian
    // and 'II' for little.
    auto u16 = [&](std::vector<std::uint8_t>& v, int x) {
        if (bigEndian)
            v.insert(v.end(), {std::uint8_t(x >> 8), std::uint8_t(x)});
        else
            v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8)});
    };
    auto u32 = [&](std::vector<std::uint8_t>& v, std::uint32_t x) {
        if (bigEndian)
            v.insert(v.end(), {std::uint8_t(x >> 24), std::uint8_t(x >> 16), std::uint8_t(x >> 8), std::uint8_t(x)});
        else
            v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(x >> 16), std::uint8_t(x >> 24)});
    };
    std::vector<std::uint8_t> tiff;
    tiff.insert(tiff.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'} : std::initializer_list<std::uint8_t>{'I', 'I'});
    u16(tiff, 42);
    // The first IFD starts at offset 8, right after the 8-byte TIFF header; TIFF offsets count
    // from the 'II' or 'MM' bytes, so they stay valid wherever the segment is inserted.
    u32(tiff, 8);
    u16(tiff, 2); // two entries: an unrelated one first, then the orientation
    u16(tiff, 0x010F), u16(tiff, 2), u32(tiff, 4), u32(tiff, 0);  // Make, ASCII, "\0\0\0\0"
    // A SHORT value fills the first two bytes of the entry's four-byte value field, and the other
    // two are padding.
    u16(tiff, 0x0112), u16(tiff, 3), u32(tiff, 1), u16(tiff, orientation), u16(tiff, 0);
    // A next-IFD offset of 0 ends the chain.
    u32(tiff, 0);
    std::vector<std::uint8_t> seg{0xFF, 0xE1};
    // The segment length counts its own two bytes, the six-byte Exif header and the TIFF block,
    // but not the marker: here 2 + 6 + 38 = 46.
    std::size_t len = 2 + 6 + tiff.size();
    seg.push_back(std::uint8_t(len >> 8));
    seg.push_back(std::uint8_t(len));
    seg.insert(seg.end(), {'E', 'x', 'i', 'f', 0, 0});
    seg.insert(seg.end(), tiff.begin(), tiff.end());
    jpeg.insert(jpeg.begin() + 2, seg.begin(), seg.end());
    return jpeg;
}

} // namespace qm::test
