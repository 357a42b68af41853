/*
 * Pixel operations on pictures backed by cairo ARGB32 surfaces: Lanczos-3 resizing, mask
 * rendering, blurring and corner rounding. Resizing is separable: computeTaps builds fixed-point
 * weights for each output row or column, and resampleColumns applies them to whole rows at once.
 * The horizontal pass runs as the same row pass on a transposed copy, and a cost estimate picks
 * which direction goes first. Blur and corner rounding write into a new surface and then clear
 * what lies outside a rounded rectangle with cairo, marking the surface dirty before cairo draws
 * and flushing after, because pixels are also written directly.
 */
#include "platform/graphics/PictureOperations.h"

#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/Palette.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// ---- resampling -----------------------------------------------------------------------

constexpr int kWeightBits = 14;
// Weights are fixed point with 14 fractional bits, so 16384 stands for 1.0.
constexpr int kWeightOne = 1 << kWeightBits;

// Lanczos-3 kernel, sinc(x)·sinc(x/3) written as 3·sin(πx)·sin(πx/3)/(πx)²; zero from 3 on, and 1
// at 0, where the formula would divide by zero.
double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// For each output pixel: the first source pixel, the tap count and fixed-point weights.
struct Taps {
    // The row stride of weights; each output pixel owns maxTaps slots, and only its first count
    // entries are used.
    int maxTaps = 0;
    std::vector<int> start, count;
    std::vector<std::int32_t> weights; // maxTaps per output pixel
};

// `srcExtent` source pixels (possibly fractional) map onto `outExtent` output pixels.
Taps computeTaps(int srcPixels, double srcExtent, int outPixels, double outExtent)
{
    Taps t;
    // When shrinking, the kernel is widened by the scale so every source pixel contributes.
    // Example: 1000 to 250 pixels gives scale 4, support 12 and room for 26 taps; enlarging keeps
    // support 3.
    double scale = srcExtent / outExtent;
    double filterScale = std::max(1.0, scale);
    double support = 3.0 * filterScale;
    t.maxTaps = int(std::ceil(support)) * 2 + 2;
    t.start.resize(std::size_t(outPixels));
    t.count.resize(std::size_t(outPixels));
    t.weights.assign(std::size_t(outPixels) * std::size_t(t.maxTaps), 0);
    std::vector<double> w(std::size_t(t.maxTaps));
    for (int i = 0; i < outPixels; ++i) {
        // Pixel centres map onto each other; output pixel 0 of a 4x shrink is centred at source
        // 2.0, so its taps run from source 0 to 13.
        double center = (i + 0.5) * scale;
        int lo = std::max(0, int(std::floor(center - support)));
        int hi = std::min(srcPixels, int(std::ceil(center + support)));
        // Caps the window to the reserved slots for each output pixel.
        hi = std::min(hi, lo + t.maxTaps);
        // An empty window (near the edges or with tiny extents) falls back to the nearest source
        // pixel.
        if (lo >= hi) {
            lo = std::clamp(int(center), 0, srcPixels - 1);
            hi = lo + 1;
        }
        double sum = 0;
        for (int k = lo; k < hi; ++k)
            sum += w[std::size_t(k - lo)] = lanczos3((k + 0.5 - center) / filterScale);
        // Weights that cancel out would make the division blow up, so a single tap of weight one
        // is used instead.
        if (std::abs(sum) < 1e-12) {
            std::fill(w.begin(), w.end(), 0.0);
            w[0] = 1, sum = 1, hi = lo + 1;
        }
        std::int32_t* out = &t.weights[std::size_t(i) * std::size_t(t.maxTaps)];
        std::int32_t total = 0;
        int biggest = 0;
        for (int k = 0; k < hi - lo; ++k) {
            // Normalises to a sum of 1 before rounding, so brightness does not drift with the
            // scale.
            out[k] = std::int32_t(std::lround(w[std::size_t(k)] / sum * kWeightOne));
            total += out[k];
            if (out[k] > out[biggest])
                biggest = k;
        }
        out[biggest] += kWeightOne - total; // exact unit gain: flat areas stay flat
        t.start[std::size_t(i)] = lo;
        t.count[std::size_t(i)] = hi - lo;
    }
    return t;
}

inline std::uint8_t clampByte(std::int32_t v)
{
    // Rounds to nearest by adding half before the shift, then clamps, because negative lobes can
    // push a sum below 0 or above 255; for example 200·16384 + 100 gives 200.
    v = (v + kWeightOne / 2) >> kWeightBits;
    return std::uint8_t(std::clamp(v, 0, 255));
}

constexpr bool kLittle = std::endian::native == std::endian::little;
// cairo stores ARGB32 as native-endian 32-bit words, so alpha is the last byte on little-endian
// machines and the first on big-endian ones.
constexpr int kAlphaByte = kLittle ? 3 : 0;

// Premultiplied colour may not exceed alpha; the filter's negative lobes can push it over.
inline void fixPremultiplied(std::uint8_t* px)
{
    std::uint8_t a = px[kAlphaByte];
    if (a == 255)
        return;
    // Covers all four bytes; for the alpha byte itself min(a, a) changes nothing.
    for (int c = 0; c < 4; ++c)
        px[c] = std::min(px[c], a);
}

SurfaceHandle newSurface(int w, int h)
{
    // A failed creation comes back as an error surface rather than null, so its status is checked;
    // the caller gets null instead.
    SurfaceHandle s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(s.get());
    return s;
}

inline std::uint8_t* bytes(cairo_surface_t* s) { return cairo_image_surface_get_data(s); }
inline int stride(cairo_surface_t* s) { return cairo_image_surface_get_stride(s); }

// ---- resampling passes ----------------------------------------------------------------

// Interleaved 4-channel 8-bit pixels, tightly packed.
// Storage is left uninitialised: every pass writes all of it.
struct Plane {
    int w = 0, h = 0;
    std::unique_ptr<std::uint8_t[]> px;
    Plane() = default;
    // The buffer is exactly w·h·4 bytes with no padding, unlike a cairo surface whose stride may
    // be larger.
    Plane(int w_, int h_) : w(w_), h(h_), px(new std::uint8_t[std::size_t(w_) * std::size_t(h_) * 4]) {}
    std::uint8_t* row(int y) { return px.get() + std::size_t(y) * std::size_t(w) * 4; }
    const std::uint8_t* row(int y) const { return px.get() + std::size_t(y) * std::size_t(w) * 4; }
};

// Pixel (x, y) of the w x h source becomes (y, x) of the destination; blocked so both
// sides stay in cache. Strides in bytes.
void transposePixels(const std::uint8_t* src, std::size_t srcStride, int w, int h, std::uint8_t* dst, std::size_t dstStride)
{
    // 16x16 pixel blocks; each pixel is moved as one 32-bit word, so channel order is kept.
    constexpr int B = 16;
    for (int y0 = 0; y0 < h; y0 += B)
        for (int x0 = 0; x0 < w; x0 += B) {
            int y1 = std::min(h, y0 + B), x1 = std::min(w, x0 + B);
            for (int x = x0; x < x1; ++x) {
                auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(x) * dstStride);
                for (int y = y0; y < y1; ++y)
                    d[y] = reinterpret_cast<const std::uint32_t*>(src + std::size_t(y) * srcStride)[x];
            }
        }
}

void transpose(const Plane& src, Plane& dst)
{
    // Only sets the dimensions; dst must already hold src.w·src.h pixels.
    dst.w = src.h;
    dst.h = src.w;
    transposePixels(src.px.get(), std::size_t(src.w) * 4, src.w, src.h, dst.px.get(), std::size_t(dst.w) * 4);
}

// Output row i is the weighted sum of the source rows the taps name; rows are `width`
// pixels. Strides in bytes.
void resampleColumns(const std::uint8_t* src, std::size_t srcStride, int width, const Taps& t, std::uint8_t* dst,
                     std::size_t dstStride)
{
    const std::size_t n = std::size_t(width) * 4;
    // Accumulates one output row in 32-bit ints over bytes, treating the four channels alike,
    // since premultiplied channels can be filtered the same way.
    std::vector<std::int32_t> acc(n);
    for (int i = 0; i < int(t.start.size()); ++i) {
        std::fill(acc.begin(), acc.end(), 0);
        const std::int32_t* wt = &t.weights[std::size_t(i) * std::size_t(t.maxTaps)];
        for (int k = 0, count = t.count[std::size_t(i)]; k < count; ++k) {
            const std::uint8_t* s = src + std::size_t(t.start[std::size_t(i)] + k) * srcStride;
            const std::int32_t wk = wt[k];
            std::int32_t* a = acc.data();
            for (std::size_t j = 0; j < n; ++j)
                a[j] += wk * s[j];
        }
        std::uint8_t* d = dst + std::size_t(i) * dstStride;
        for (std::size_t j = 0; j < n; ++j)
            d[j] = clampByte(acc[j]);
    }
}

// Clears what lies outside the rounded rectangle (0, 0, size) of radius r, in points;
// anti-aliased edge pixels keep their inside share, as a clip would leave them.
void clearOutsideRoundedRect(cairo_surface_t* s, Size size, double scale, double r)
{
    // The pixels were written directly, so cairo must be told before it draws on them.
    cairo_surface_mark_dirty(s);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    double pw = cairo_image_surface_get_width(s) / scale + 1, ph = cairo_image_surface_get_height(s) / scale + 1;
    // A rectangle that reaches past the surface on every side, combined with the rounded rectangle
    // under the even-odd rule, makes the region between them; CLEAR then zeroes only that region.
    cairo_rectangle(cr, -1, -1, pw + 1, ph + 1);
    BezierPath::roundedRect({0, 0, size.width, size.height}, r).addTo(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
}

} // namespace

// ---- operations -----------------------------------------------------------------------

PartialConvolution& PartialConvolution::shared()
{
    static PartialConvolution instance;
    return instance;
}

Picture PartialConvolution::resizeImage(const Picture& picture, double width, double height) const
{
    // A target size outside the allowed dimensions, or a picture without a bitmap, yields the
    // picture that draw makes with no drawing function instead of resampling.
    int ow = Picture::pixelsFor(width, 1), oh = Picture::pixelsFor(height, 1);
    cairo_surface_t* src = picture.bitmap();
    if (!src || !pictureDimensionsAllowed(ow, oh))
        return Picture::draw({width, height}, 1, nullptr);
    SurfaceHandle out = newSurface(ow, oh);
    if (!out)
        return Picture();
    int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    // The picture's extent in pixels may end inside its last pixel (fractional sizes).
    double srcExtentX = std::min(double(sw), picture.size().width * picture.scale());
    double srcExtentY = std::min(double(sh), picture.size().height * picture.scale());
    // Each axis has its own taps; the output extent is the requested size in points, because the
    // output scale is 1.
    Taps tx = computeTaps(sw, srcExtentX, ow, width);
    Taps ty = computeTaps(sh, srcExtentY, oh, height);

    // Both directions run as column passes (whole rows at a time, vectorised); the
    // horizontal one on a transposed copy. The direction that shrinks the work most
    // goes first.
    auto taps = [](const Taps& t) {
        double sum = 0;
        for (int c : t.count)
            sum += c;
        return t.count.empty() ? 0.0 : sum / double(t.count.size());
    };
    // Estimated work as output samples times average taps for each pass, plus the two transposes.
    // Example: 4000x1000 to 400x1000, with about 6 vertical and 60 horizontal taps, gives about
    // 52M for vertical first and 31M for horizontal first, so horizontal goes first.
    double verticalFirst = double(oh) * sw * taps(ty) + double(ow) * oh * taps(tx) + double(sw) * oh + double(ow) * oh;
    double horizontalFirst = double(ow) * sh * taps(tx) + double(oh) * ow * taps(ty) + double(sw) * sh + double(ow) * sh;
    std::uint8_t* dst = bytes(out.get());
    std::size_t dstStride = std::size_t(stride(out.get()));
    if (verticalFirst <= horizontalFirst) {
        // Vertical pass into an sw x oh plane, transposed so the horizontal pass can also work on
        // rows, then transposed back into the surface.
        Plane mid(sw, oh);
        resampleColumns(bytes(src), std::size_t(stride(src)), sw, ty, mid.px.get(), std::size_t(sw) * 4);
        Plane midT(oh, sw);
        transpose(mid, midT);
        Plane outT(oh, ow);
        resampleColumns(midT.px.get(), std::size_t(oh) * 4, oh, tx, outT.px.get(), std::size_t(oh) * 4);
        transposePixels(outT.px.get(), std::size_t(oh) * 4, oh, ow, dst, dstStride);
    } else {
        Plane srcT(sh, sw);
        transposePixels(bytes(src), std::size_t(stride(src)), sw, sh, srcT.px.get(), std::size_t(sh) * 4);
        Plane midT(sh, ow);
        resampleColumns(srcT.px.get(), std::size_t(sh) * 4, sh, tx, midT.px.get(), std::size_t(sh) * 4);
        Plane mid(ow, sh);
        transpose(midT, mid);
        resampleColumns(mid.px.get(), std::size_t(ow) * 4, ow, ty, dst, dstStride);
    }
    // Clamping in clampByte alone can leave a colour above its alpha, which is invalid in
    // premultiplied ARGB.
    for (int y = 0; y < oh; ++y) {
        std::uint8_t* d = dst + std::size_t(y) * dstStride;
        for (int x = 0; x < ow; ++x)
            fixPremultiplied(d + x * 4);
    }
    // Tells cairo the pixels were written directly, before the surface is handed on.
    cairo_surface_mark_dirty(out.get());
    return Picture::fromSurface(out.get(), 1, Size{width, height});
}

Picture renderMask(const BezierPath& path, double width, double height)
{
    const Color& white = paletteColor("White");
    const Color& black = paletteColor("Black");
    return Picture::draw({width, height}, 1, [&](cairo_t* cr) {
        // The whole bitmap, including a last row or column that is only partly inside,
        // so the mask has no transparent fringe when it is stretched.
        cairo_set_source_rgba(cr, white.r, white.g, white.b, white.a);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, black.r, black.g, black.b, black.a);
        cairo_new_path(cr);
        path.addTo(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    });
}

std::optional<Picture> blurImage(const Picture& picture, double radius)
{
    cairo_surface_t* src = picture.bitmap();
    if (!src || picture.isEmpty())
        return std::nullopt;
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    // Out-of-range radii are clamped to 0..1000 and a NaN or infinite one becomes 0; the value is
    // passed to the blur as its sigma.
    double sigma = std::isfinite(radius) ? std::clamp(radius, 0.0, 1000.0) : 0.0;
    SurfaceHandle out = newSurface(w, h);
    if (!out)
        return std::nullopt;
    gaussianBlurPixels(bytes(src), std::size_t(stride(src)), w, h, sigma, bytes(out.get()), std::size_t(stride(out.get())));
    // The result gets rounded corners of 8 points, or half the shorter side for a smaller picture,
    // as cornerRadiusFor decides.
    clearOutsideRoundedRect(out.get(), picture.size(), picture.scale(), cornerRadiusFor(picture.size(), 8, false));
    return Picture::fromSurface(out.get(), picture.scale(), picture.size());
}

double cornerRadiusFor(Size size, double r, bool wholeSide)
{
    // A radius above zero and at most half the shorter side is used as it is; otherwise, or with
    // wholeSide, it is half the shorter side. For 100x60 points, 8 stays 8 while 40, 0 and
    // wholeSide all give 30.
    double half = std::min(size.width, size.height) / 2;
    return (r > 0 && r <= half && !wholeSide) ? r : half;
}

Picture roundCorners(const Picture& picture, double radius, bool wholeSide)
{
    cairo_surface_t* src = picture.bitmap();
    if (!src || picture.isEmpty())
        return picture;
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    SurfaceHandle out = newSurface(w, h);
    if (!out)
        return picture;
    // Copied row by row because the two surfaces' strides may differ; only the pixel bytes of each
    // row are copied.
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes(out.get()) + std::ptrdiff_t(y) * stride(out.get()), bytes(src) + std::ptrdiff_t(y) * stride(src),
                    std::size_t(w) * 4);
    clearOutsideRoundedRect(out.get(), picture.size(), picture.scale(), cornerRadiusFor(picture.size(), radius, wholeSide));
    return Picture::fromSurface(out.get(), picture.scale(), picture.size());
}

} // namespace qm
