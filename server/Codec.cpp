#include "server/Codec.h"

#include "platform/graphics/ImageCodec.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <cstring>

namespace qm::server {
namespace {

// Answers are lossy anyway and encoding is a large share of a request's time: halved
// chroma, which photos do not show at these sizes, takes a third off a 2048² answer.
constexpr int kAnswerQuality = 95;
constexpr JpegChroma kAnswerChroma = JpegChroma::half;

} // namespace

bool refusedAsTooLarge(const Error& headerError)
{
    const std::string& why = headerError.message;
    return why.size() >= 9 && why.compare(why.size() - 9, 9, "too large") == 0;
}

Result<RgbImage> decodePicture(std::string_view bytes)
{
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The header check refuses oversized pictures before any pixel buffer exists.
    auto header = readImageHeader(data);
    if (!header)
        return Error{"not a picture"};
    if (!pictureDimensionsAllowed(header->width, header->height))
        return Error{"picture too large"};
    // Upright JPEG, the usual upload, decodes straight into RGB without a second buffer.
    if (header->format == ImageFormat::jpeg && header->orientation == 1) {
        tjhandle tj = tjInitDecompress();
        int w = 0, h = 0, subsampling = 0, colorspace = 0;
        bool ok = tj && tjDecompressHeader3(tj, data.data(), static_cast<unsigned long>(data.size()), &w, &h,
                                            &subsampling, &colorspace) == 0 &&
                  w == header->width && h == header->height;
        RgbImage out;
        if (ok) {
            out = RgbImage(w, h);
            ok = tjDecompress2(tj, data.data(), static_cast<unsigned long>(data.size()), out.pixels.data(), w, w * 3,
                               h, TJPF_RGB, TJFLAG_LIMITSCANS) == 0;
        }
        if (tj)
            tjDestroy(tj);
        if (ok)
            return out;
        // Anything turbojpeg refuses goes through the general decoder below.
    }
    auto surface = decodeImage(data);
    if (!surface)
        return Error{"not a picture"};
    cairo_surface_t* s = surface->get();
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* src = cairo_image_surface_get_data(s);
    if (!src || w <= 0 || h <= 0)
        return Error{"not a picture"};
    RgbImage out(w, h);
    // Premultiplied ARGB: transparent parts read as laid on black, like the encoder.
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(stride));
        uint8_t* o = out.row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            o[x * 3] = uint8_t(p >> 16);
            o[x * 3 + 1] = uint8_t(p >> 8);
            o[x * 3 + 2] = uint8_t(p);
        }
    }
    return out;
}

namespace {

SurfaceHandle surfaceOf(const RgbImage& image)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    SurfaceHandle handle(s);
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
        const uint8_t* in = image.row(y);
        for (int x = 0; x < image.width; ++x)
            row[x] = 0xff000000u | uint32_t(in[x * 3]) << 16 | uint32_t(in[x * 3 + 1]) << 8 | in[x * 3 + 2];
    }
    cairo_surface_mark_dirty(s);
    return handle;
}

} // namespace

std::string encodeJpeg(const RgbImage& image)
{
    if (image.empty())
        return {};
    auto jpeg = encodeJPEGFromRGB(image.pixels, image.width, image.height, kAnswerQuality, kAnswerChroma);
    if (!jpeg)
        return {};
    return std::string(jpeg->begin(), jpeg->end());
}

std::string encodePng(const RgbImage& image)
{
    if (image.empty())
        return {};
    auto png = encodePNG(surfaceOf(image).get());
    if (!png)
        return {};
    return std::string(png->begin(), png->end());
}

} // namespace qm::server
