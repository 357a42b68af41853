/*
 * Decodes JPEG, PNG, WebP and GIF bytes into Cairo ARGB32 image surfaces, which hold premultiplied
 * native-endian 32-bit words, and encodes surfaces or packed RGB buffers as JPEG or PNG.
 * decodeImage first identifies the format from its magic bytes and reads the dimensions through
 * readImageHeader, rejecting pictures beyond kMaxPictureSide or kMaxPicturePixels before any
 * decoder allocates; it then dispatches to the per-format decoder, which checks the dimensions its
 * own parser reports. TurboJPEG handles are kept per thread and replaced after errors, libpng's
 * longjmp error path is confined to pngDecodeInto, and giflib reads through an in-memory cursor.
 * Decode errors carry a "not a picture:" prefix, and kNeedMoreData marks headers too short to
 * judge.
 */
#include "platform/graphics/ImageCodec.h"

#include "platform/graphics/JpegMarkers.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <string>

namespace qm {

namespace {

// Cairo's ARGB32 pixel is a native-endian word, so in memory its bytes are B,G,R,A on
// little-endian machines and A,R,G,B on big-endian ones; the byte-order formats requested from
// each library are chosen by this flag.
constexpr bool kLittle = std::endian::native == std::endian::little;

Error notAPicture(const std::string& why) { return Error{"not a picture: " + why}; }

// Returns null when Cairo cannot create the surface, and callers report that as "out of memory".
SurfaceHandle newSurface(int w, int h)
{
    SurfaceHandle s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return s;
}

inline std::uint32_t* row(cairo_surface_t* s, int y)
{
    // The stride can exceed 4 * width, and the multiplication is widened to ptrdiff_t so that y *
    // stride cannot overflow int on tall pictures.
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s));
}

inline std::uint32_t premultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // mul rounds c * a / 255 without a division: c = 255 and a = 128 give t = 32768, then (32768 +
    // 128) >> 8 = 128.
    auto mul = [a](std::uint32_t c) { std::uint32_t t = c * a + 128; return (t + (t >> 8)) >> 8; };
    if (a == 255)
        return 0xFF000000u | r << 16 | g << 8 | b;
    return a << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// Pixels of a surface whose rows hold straight (not premultiplied) ARGB words.
void premultiplyInPlace(cairo_surface_t* s)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* p = row(s, y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = p[x], a = v >> 24;
            // Opaque pixels are already identical in both forms and are skipped.
            if (a != 255)
                p[x] = premultiply(a, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
        }
    }
}

// Rotates or mirrors a decoded JPEG as its EXIF orientation asks.
SurfaceHandle applyOrientation(SurfaceHandle in, int orientation)
{
    // EXIF orientations run from 1 to 8; 1 means upright, and any value outside that range is
    // treated as upright too.
    if (orientation <= 1 || orientation > 8)
        return in;
    int w = cairo_image_surface_get_width(in.get()), h = cairo_image_surface_get_height(in.get());
    // Orientations 5 to 8 transpose the picture, so width and height swap; each output pixel then
    // fetches its source pixel.
    bool swap = orientation >= 5;
    int ow = swap ? h : w, oh = swap ? w : h;
    SurfaceHandle out = newSurface(ow, oh);
    if (!out)
        return nullptr;
    // Cairo requires a flush before its pixel memory is written directly and mark_dirty
    // afterwards, and every decoder here follows that order.
    cairo_surface_flush(out.get());
    for (int y = 0; y < oh; ++y) {
        std::uint32_t* dst = row(out.get(), y);
        for (int x = 0; x < ow; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; sy = y; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sx = x; sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            // Orientation 6 is a quarter turn clockwise: for a 4x3 input, output (0, 0) reads
            // source (0, 2), the bottom-left corner.
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            }
            dst[x] = row(in.get(), sy)[sx];
        }
    }
    cairo_surface_mark_dirty(out.get());
    return out;
}

// One TurboJPEG handle per thread and direction: creating one costs more than a small
// decode. A handle that saw an error may be left mid-state, so it is replaced then.
struct TjHandle {
    // Selects which TurboJPEG initialiser renew calls, so a replacement handle works in the same
    // direction as the old one.
    bool compress;
    // Null when TurboJPEG initialisation fails; callers check it before each use.
    tjhandle h = nullptr;
    explicit TjHandle(bool c) : compress(c) { renew(); }
    ~TjHandle() { if (h) tjDestroy(h); }
    void renew()
    {
        if (h)
            tjDestroy(h);
        h = compress ? tjInitCompress() : tjInitDecompress();
    }
};

TjHandle& decompressor()
{
    // Created on the first call in each thread and destroyed when that thread exits, so a handle
    // is never shared between threads.
    thread_local TjHandle handle(false);
    return handle;
}

TjHandle& compressor()
{
    thread_local TjHandle handle(true);
    return handle;
}

// ---- JPEG ---------------------------------------------------------------------------

Result<SurfaceHandle> decodeJPEG(std::span<const std::uint8_t> d)
{
    TjHandle& handle = decompressor();
    tjhandle tj = handle.h;
    if (!tj)
        return notAPicture("JPEG decoder unavailable");
    int w = 0, h = 0, subsamp = 0, cs = 0;
    if (tjDecompressHeader3(tj, d.data(), (unsigned long)d.size(), &w, &h, &subsamp, &cs) != 0) {
        // A failed header read also replaces the handle before returning.
        handle.renew();
        return notAPicture("bad JPEG header");
    }
    // This check repeats the one in readImageHeader because the surface is sized from the
    // dimensions TurboJPEG reports.
    if (!pictureDimensionsAllowed(w, h))
        return notAPicture("too large");
    auto scanned = scanJpegHeader(d);
    // If the header scan fails here, the picture is kept upright.
    int orientation = scanned ? scanned->orientation : 1;

    SurfaceHandle s = newSurface(w, h);
    if (!s)
        return notAPicture("out of memory");
    cairo_surface_flush(s.get());
    unsigned char* px = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    bool cmyk = cs == TJCS_CMYK || cs == TJCS_YCCK;
    // CMYK goes through its own pixel format and is converted below (Adobe stores it inverted).
    int pf = cmyk ? TJPF_CMYK : (kLittle ? TJPF_BGRA : TJPF_ARGB);
    // Stop at the first warning: damaged data (bad codes, missing segments) would come
    // out as a half-grey picture, and garbage stops early instead of decoding 64 MP.
    // A few warnings are harmless quirks of real encoders; those files are decoded again
    // without stopping.
    auto harmless = [](const std::string& msg) {
        for (const char* quirk : {"extraneous bytes", "Invalid SOS parameters", "JFIF revision", "Inconsistent progression"})
            if (msg.find(quirk) != std::string::npos)
                return true;
        return false;
    };
    // TJFLAG_LIMITSCANS also makes TurboJPEG fail on progressive files with an excessive number of
    // scans.
    int rc = tjDecompress2(tj, d.data(), (unsigned long)d.size(), px, w, stride, h, pf, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS);
    if (rc != 0) {
        std::string msg = tjGetErrorStr2(tj);
        bool warning = tjGetErrorCode(tj) == TJERR_WARNING;
        // The handle is replaced before the message is used or the decode retried, because the
        // failed one may be mid-state; the retry decodes into the same surface without stopping on
        // warnings.
        handle.renew();
        tj = handle.h;
        if (!warning || !harmless(msg) || !tj)
            return notAPicture("corrupt JPEG (" + msg + ")");
        rc = tjDecompress2(tj, d.data(), (unsigned long)d.size(), px, w, stride, h, pf, TJFLAG_LIMITSCANS);
        if (rc != 0) {
            msg = tjGetErrorStr2(tj);
            warning = tjGetErrorCode(tj) == TJERR_WARNING;
            handle.renew();
            // A retry that still ends in a harmless warning keeps the decoded pixels; any other
            // error fails.
            if (!warning || !harmless(msg))
                return notAPicture("corrupt JPEG (" + msg + ")");
        }
    }
    if (cmyk) {
        for (int y = 0; y < h; ++y) {
            unsigned char* p = px + std::ptrdiff_t(y) * stride;
            std::uint32_t* out = row(s.get(), y);
            for (int x = 0; x < w; ++x) {
                std::uint32_t c = p[4 * x], m = p[4 * x + 1], yy = p[4 * x + 2], k = p[4 * x + 3];
                // This runs in place, since each pixel's four bytes are read before its word is
                // overwritten; with inverted storage each channel is c * k / 255, so c = 200 and k
                // = 128 give 100.
                out[x] = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (yy * k / 255);
            }
        }
    }
    cairo_surface_mark_dirty(s.get());
    // Orientation is applied last; the unrotated surface is handed over and returned unchanged
    // when no rotation is needed.
    SurfaceHandle oriented = applyOrientation(std::move(s), orientation);
    if (!oriented)
        return notAPicture("out of memory");
    return oriented;
}

// ---- PNG ----------------------------------------------------------------------------

struct PngState {
    // Every C++ object used during decoding lives here, outside pngDecodeInto, so a longjmp out of
    // libpng skips no destructors.
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    SurfaceHandle surface;
    std::vector<png_bytep> rows;
    std::string error;
};

void pngRead(png_structp png, png_bytep out, png_size_t n)
{
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    // Written as a subtraction, since pos never exceeds size, so pos + n cannot overflow;
    // png_error leaves through pngError's longjmp.
    if (st->data.size() - st->pos < n)
        png_error(png, "truncated PNG");
    std::memcpy(out, st->data.data() + st->pos, n);
    st->pos += n;
}

void pngError(png_structp png, png_const_charp msg)
{
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    // The message is saved before the jump so decodePNG can report it.
    st->error = msg;
    png_longjmp(png, 1);
}

// Warnings are ignored, so only errors stop the decode.
void pngWarning(png_structp, png_const_charp) {}

// Only C calls between setjmp and longjmp; every C++ object lives in the state.
bool pngDecodeInto(png_structp png, png_infop info, PngState& st)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &st, pngRead);
    // libpng itself then rejects an oversized side while reading the header.
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!pictureDimensionsAllowed(w, h)) {
        st.error = "too large";
        return false;
    }
    int color = png_get_color_type(png, info);
    // Palette, low-bit grey and tRNS transparency are expanded and 16-bit samples reduced to 8
    // bits, so with the gray-to-RGB step and the filler every row ends up 4 bytes per pixel in
    // Cairo's word order; the rowbytes check below rejects anything else.
    png_set_expand(png);
    png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (kLittle) {
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    // With interlace handling on, png_read_image runs every pass itself and returns complete rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) {
        st.error = "unsupported PNG layout";
        return false;
    }
    st.surface = newSurface(int(w), int(h));
    if (!st.surface) {
        st.error = "out of memory";
        return false;
    }
    cairo_surface_flush(st.surface.get());
    // The row pointers point into the surface, so libpng writes the pixels directly with no extra
    // copy.
    st.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        st.rows[y] = reinterpret_cast<png_bytep>(row(st.surface.get(), int(y)));
    png_read_image(png, st.rows.data());
    png_read_end(png, nullptr);
    return true;
}

Result<SurfaceHandle> decodePNG(std::span<const std::uint8_t> d)
{
    PngState st;
    st.data = d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, pngError, pngWarning);
    if (!png)
        return notAPicture("PNG decoder unavailable");
    png_infop info = png_create_info_struct(png);
    // A null info struct counts as a failure; png_destroy_read_struct frees whichever structs
    // exist.
    bool ok = info && pngDecodeInto(png, info, st);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok)
        return notAPicture(st.error.empty() ? "corrupt PNG" : st.error);
    // libpng gives straight alpha, which Cairo needs premultiplied.
    premultiplyInPlace(st.surface.get());
    cairo_surface_mark_dirty(st.surface.get());
    return std::move(st.surface);
}

// ---- WebP ---------------------------------------------------------------------------

Result<SurfaceHandle> decodeWebP(std::span<const std::uint8_t> d)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return notAPicture("WebP decoder unavailable");
    if (WebPGetFeatures(d.data(), d.size(), &config.input) != VP8_STATUS_OK)
        return notAPicture("bad WebP header");
    int w = config.input.width, h = config.input.height;
    if (!pictureDimensionsAllowed(w, h))
        return notAPicture("too large");
    // Only still WebP images are decoded; animated files are refused.
    if (config.input.has_animation)
        return notAPicture("animated WebP is not supported");
    SurfaceHandle s = newSurface(w, h);
    if (!s)
        return notAPicture("out of memory");
    cairo_surface_flush(s.get());
    // Premultiplied output in Cairo's own byte order: no conversion pass afterwards.
    config.output.colorspace = kLittle ? MODE_bgrA : MODE_Argb;
    // With external memory, WebP decodes straight into the surface's pixels, and the size covers
    // the whole buffer, stride times height.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = cairo_image_surface_get_data(s.get());
    config.output.u.RGBA.stride = cairo_image_surface_get_stride(s.get());
    config.output.u.RGBA.size = std::size_t(config.output.u.RGBA.stride) * h;
    VP8StatusCode rc = WebPDecode(d.data(), d.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (rc != VP8_STATUS_OK)
        return notAPicture("corrupt WebP");
    cairo_surface_mark_dirty(s.get());
    return s;
}

// ---- GIF ----------------------------------------------------------------------------

struct GifSource {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

// Copies at most what remains, so near the end it returns fewer bytes than asked, down to 0.
int gifRead(GifFileType* gif, GifByteType* out, int n)
{
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (n <= 0)
        return 0;
    std::size_t take = std::min<std::size_t>(std::size_t(n), src->data.size() - src->pos);
    std::memcpy(out, src->data.data() + src->pos, take);
    src->pos += take;
    return int(take);
}

struct GifCloser {
    // The close call's error code is ignored.
    void operator()(GifFileType* g) const { int err = 0; DGifCloseFile(g, &err); }
};

Result<SurfaceHandle> decodeGIF(std::span<const std::uint8_t> d)
{
    GifSource src{d};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, gifRead, &err));
    if (!gif)
        return notAPicture("bad GIF header");
    int cw = gif->SWidth, ch = gif->SHeight;
    if (!pictureDimensionsAllowed(cw, ch))
        return notAPicture("too large");
    // This holds the transparent index from the latest graphics control extension before the
    // frame, or -1 when there is none.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return notAPicture("corrupt GIF");
        if (type == TERMINATE_RECORD_TYPE)
            return notAPicture("GIF without a frame");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                return notAPicture("corrupt GIF");
            // In that extension ext[0] is the block length, bit 0 of ext[1] says whether a
            // transparent index is present, and ext[4] holds the index.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1))
                transparent = ext[4];
            // The remaining sub-blocks of each extension must be read before the next record.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    return notAPicture("corrupt GIF");
            }
            continue;
        }
        // Other record types are skipped.
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return notAPicture("corrupt GIF");
        const GifImageDesc& desc = gif->Image;
        int fw = desc.Width, fh = desc.Height;
        if (fw <= 0 || fh <= 0)
            return notAPicture("empty GIF frame");
        // The frame's local colour map takes precedence over the global one.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors)
            return notAPicture("GIF without colours");
        // Only the first frame is decoded, placed at its offset on the canvas; canvas pixels it
        // does not cover stay transparent.
        SurfaceHandle s = newSurface(cw, ch); // starts fully transparent
        if (!s)
            return notAPicture("out of memory");
        cairo_surface_flush(s.get());
        std::vector<GifPixelType> line(static_cast<std::size_t>(fw));
        auto putRow = [&](int fy) {
            int y = desc.Top + fy;
            if (y < 0 || y >= ch)
                return;
            std::uint32_t* out = row(s.get(), y);
            for (int fx = 0; fx < fw; ++fx) {
                int x = desc.Left + fx, idx = line[std::size_t(fx)];
                // Pixels beyond the canvas's right edge, transparent ones and indices past the
                // colour map are left untouched.
                if (x >= cw || idx == transparent || idx >= map->ColorCount)
                    continue;
                const GifColorType& c = map->Colors[idx];
                out[x] = 0xFF000000u | std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
            }
        };
        if (desc.Interlace) {
            // Interlaced rows arrive in four passes; a 5-row frame delivers rows 0, 4, 2, 1 and
            // then 3.
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int fy = start[pass]; fy < fh; fy += step[pass]) {
                    if (DGifGetLine(gif.get(), line.data(), fw) == GIF_ERROR)
                        return notAPicture("corrupt GIF");
                    putRow(fy);
                }
        } else {
            for (int fy = 0; fy < fh; ++fy) {
                if (DGifGetLine(gif.get(), line.data(), fw) == GIF_ERROR)
                    return notAPicture("corrupt GIF");
                putRow(fy);
            }
        }
        cairo_surface_mark_dirty(s.get());
        return s;
    }
}

// ---- headers ------------------------------------------------------------------------

Result<ImageHeader> checked(ImageHeader h)
{
    // Zero or negative dimensions are refused before the size limits apply.
    if (h.width <= 0 || h.height <= 0)
        return notAPicture("empty");
    if (!pictureDimensionsAllowed(h.width, h.height))
        return notAPicture("too large");
    return h;
}

// Reads a 4-byte big-endian number, the byte order of PNG header fields.
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

} // namespace

bool pictureDimensionsAllowed(std::int64_t w, std::int64_t h)
{
    // 64-bit arithmetic keeps w * h from overflowing for large sides such as 70000 x 70000.
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

ImageFormat sniffImageFormat(std::span<const std::uint8_t> d)
{
    auto starts = [&](const char* magic, std::size_t n, std::size_t at = 0) {
        return d.size() >= at + n && std::memcmp(d.data() + at, magic, n) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3))
        return ImageFormat::jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return ImageFormat::png;
    // A WebP file has "RIFF" at byte 0 and "WEBP" at byte 8.
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return ImageFormat::webp;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return ImageFormat::gif;
    return ImageFormat::unknown;
}

Result<ImageHeader> readImageHeader(std::span<const std::uint8_t> d)
{
    ImageHeader h;
    h.format = sniffImageFormat(d);
    switch (h.format) {
    case ImageFormat::jpeg: {
        auto info = scanJpegHeader(d);
        if (!info)
            return info.error();
        h.orientation = info->orientation;
        // The header gives upright dimensions; for orientations 5 to 8 they are swapped, matching
        // the surface that applyOrientation produces.
        bool swap = h.orientation >= 5;
        h.width = swap ? info->height : info->width;
        h.height = swap ? info->width : info->height;
        return checked(h);
    }
    case ImageFormat::png:
        // The 8-byte signature is followed by the first chunk's length; its type must be IHDR at
        // byte 12, with width at 16 and height at 20, so 24 bytes are needed.
        if (d.size() < 24)
            return Error{"not a picture: truncated PNG", kNeedMoreData};
        if (std::memcmp(d.data() + 12, "IHDR", 4) != 0)
            return notAPicture("PNG without a header");
        // The sides are compared as unsigned values before the int casts, so a value above INT_MAX
        // cannot turn negative and slip past the check.
        if (be32(d.data() + 16) > std::uint32_t(kMaxPictureSide) || be32(d.data() + 20) > std::uint32_t(kMaxPictureSide))
            return notAPicture("too large");
        h.width = int(be32(d.data() + 16));
        h.height = int(be32(d.data() + 20));
        return checked(h);
    case ImageFormat::webp: {
        WebPBitstreamFeatures f;
        VP8StatusCode rc = WebPGetFeatures(d.data(), d.size(), &f);
        if (rc == VP8_STATUS_NOT_ENOUGH_DATA)
            return Error{"not a picture: truncated WebP", kNeedMoreData};
        if (rc != VP8_STATUS_OK)
            return notAPicture("bad WebP header");
        h.width = f.width;
        h.height = f.height;
        return checked(h);
    }
    case ImageFormat::gif:
        if (d.size() < 10)
            return Error{"not a picture: truncated GIF", kNeedMoreData};
        // The GIF screen width and height are little-endian 16-bit values at bytes 6 and 8.
        h.width = d[6] | d[7] << 8;
        h.height = d[8] | d[9] << 8;
        return checked(h);
    case ImageFormat::unknown:
        break;
    }
    // Fewer than 12 bytes may simply be too short to show a signature, so more data is requested
    // rather than giving up.
    if (d.size() < 12)
        return Error{"not a picture: unknown format", kNeedMoreData};
    return notAPicture("unknown format");
}

Result<SurfaceHandle> decodeImage(std::span<const std::uint8_t> d)
{
    // The size check comes first, from the header alone, whatever the format's own
    // parser would do with the rest.
    auto header = readImageHeader(d);
    if (!header)
        return Error{header.error().message};
    switch (header->format) {
    case ImageFormat::jpeg: return decodeJPEG(d);
    case ImageFormat::png: return decodePNG(d);
    case ImageFormat::webp: return decodeWebP(d);
    case ImageFormat::gif: return decodeGIF(d);
    case ImageFormat::unknown: break;
    }
    return notAPicture("unknown format");
}

namespace {

Result<std::vector<std::uint8_t>> compressJPEG(const unsigned char* pixels, int w, int stride, int h, int pixelFormat,
                                               int sampling, int quality)
{
    TjHandle& handle = compressor();
    tjhandle tj = handle.h;
    if (!tj)
        return Error{"JPEG encoder unavailable"};
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    int rc = tjCompress2(tj, pixels, w, stride, h, pixelFormat, &buf, &size, sampling, quality, 0);
    if (rc != 0) {
        // The buffer is freed on failure as well, and the message is read before the handle is
        // replaced.
        tjFree(buf);
        std::string msg = tjGetErrorStr2(tj);
        handle.renew();
        return Error{"JPEG encoding failed: " + msg};
    }
    // The bytes are copied into a vector so the TurboJPEG buffer can be freed here.
    std::vector<std::uint8_t> out(buf, buf + size);
    tjFree(buf);
    return out;
}

} // namespace

Result<std::vector<std::uint8_t>> encodeJPEG(cairo_surface_t* s, int quality)
{
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
        return Error{"no pixels to encode"};
    // The flush ensures pending drawing reaches the pixels before they are read.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_format_t fmt = cairo_image_surface_get_format(s);
    if (w <= 0 || h <= 0 || (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24))
        return Error{"no pixels to encode"};
    // Premultiplied colour with the alpha ignored is the picture laid on black.
    return compressJPEG(cairo_image_surface_get_data(s), w, cairo_image_surface_get_stride(s), h,
                        kLittle ? TJPF_BGRX : TJPF_XRGB, TJSAMP_444, quality);
}

Result<std::vector<std::uint8_t>> encodeJPEGFromRGB(std::span<const std::uint8_t> rgb, int width, int height,
                                                    int quality, JpegChroma chroma)
{
    // The buffer must be tightly packed, exactly 3 bytes per pixel with no row padding.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3)
        return Error{"no pixels to encode"};
    return compressJPEG(rgb.data(), width, width * 3, height, TJPF_RGB,
                        chroma == JpegChroma::full ? TJSAMP_444 : TJSAMP_420, quality);
}

Result<std::vector<std::uint8_t>> encodePNG(cairo_surface_t* s)
{
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_width(s) <= 0 ||
        cairo_image_surface_get_height(s) <= 0)
        return Error{"no pixels to encode"};
    std::vector<std::uint8_t> out;
    // Cairo calls this for each chunk of PNG output, and it appends the chunk to the vector.
    auto write = [](void* closure, const unsigned char* data, unsigned int len) -> cairo_status_t {
        auto* v = static_cast<std::vector<std::uint8_t>*>(closure);
        v->insert(v->end(), data, data + len);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t st = cairo_surface_write_to_png_stream(s, write, &out);
    if (st != CAIRO_STATUS_SUCCESS)
        return Error{std::string("PNG encoding failed: ") + cairo_status_to_string(st)};
    return out;
}

} // namespace qm
