// JPEG encode and decode through Picture, next to the TurboJPEG API called directly.
#include "platform/graphics/Picture.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>

namespace {

// A photo-like picture: smooth gradients with fine texture.
qm::Picture photo(int side)
{
    return qm::Picture::draw({double(side), double(side)}, 1, [side](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, side, side);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.3, 0.2);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.4, 0.9);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        // Translucent white dots are drawn over the gradient, so some pixels are mixed rather than
        // pure gradient.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
        // Places a circle every 7 pixels along x, with y = i*37 mod side and a radius of 3 to 13.
        // For example, i=14 at side 512 gives y 6 and radius 6. The fine detail keeps the encoder
        // from seeing only smooth areas.
        for (int i = 0; i < side; i += 7) {
            cairo_arc(cr, i, (i * 37) % side, 3 + i % 11, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    });
}

void BM_PictureEncodeJPEG(benchmark::State& state)
{
    // The picture is drawn before the loop, so only encoding is timed.
    qm::Picture pic = photo(int(state.range(0)));
    for (auto _ : state) {
        auto bytes = pic.jpegData();
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_TurboJPEGEncodeDirect(benchmark::State& state)
{
    qm::Picture pic = photo(int(state.range(0)));
    // The direct encoder reads the picture's own Cairo pixel buffer, so both encoders start from
    // identical pixels.
    cairo_surface_t* s = pic.bitmap();
    tjhandle tj = tjInitCompress();
    for (auto _ : state) {
        // A null buffer makes TurboJPEG allocate the output itself, which is why tjFree runs every
        // iteration.
        unsigned char* buf = nullptr;
        unsigned long size = 0;
        // BGRX matches Cairo's ARGB32 byte order on a little-endian machine, and the alpha byte is
        // ignored. Passing the stride skips any row padding. The output uses quality 100 with no
        // chroma subsampling.
        tjCompress2(tj, cairo_image_surface_get_data(s), pic.pixelWidth(), cairo_image_surface_get_stride(s), pic.pixelHeight(),
                    TJPF_BGRX, &buf, &size, TJSAMP_444, 100, 0);
        benchmark::DoNotOptimize(buf);
        tjFree(buf);
    }
    tjDestroy(tj);
}

void BM_PictureDecodeJPEG(benchmark::State& state)
{
    // The bytes come from the picture's own encoder, taken once before the loop, so both decoders
    // read the same JPEG.
    auto bytes = *photo(int(state.range(0))).jpegData();
    for (auto _ : state) {
        auto pic = qm::Picture::decode(bytes);
        benchmark::DoNotOptimize(pic);
    }
}

void BM_TurboJPEGDecodeDirect(benchmark::State& state)
{
    auto bytes = *photo(int(state.range(0))).jpegData();
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        int w, h, sub, cs;
        // The header is read each iteration to get the width and height, which the surface
        // allocation needs first.
        tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &cs);
        // Same destination as the decoder: a fresh Cairo surface.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        tjDecompress2(tj, bytes.data(), bytes.size(), cairo_image_surface_get_data(s), w, cairo_image_surface_get_stride(s), h,
                      TJPF_BGRA, 0);
        // Cairo must be told about pixels written straight into an image surface's data before it
        // uses that surface.
        cairo_surface_mark_dirty(s);
        benchmark::DoNotOptimize(s);
        cairo_surface_destroy(s);
    }
    tjDestroy(tj);
}

} // namespace

// Each encoder and decoder runs at both 512 and 2048, so the wrapper can be compared with the
// direct API at each size.
BENCHMARK(BM_PictureEncodeJPEG)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJPEGEncodeDirect)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDecodeJPEG)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJPEGDecodeDirect)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
