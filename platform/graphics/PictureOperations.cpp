#include "platform/graphics/PictureOperations.h"

#include "platform/graphics/Palette.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// ---- resampling -----------------------------------------------------------------------

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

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
    int maxTaps = 0;
    std::vector<int> start, count;
    std::vector<std::int32_t> weights; // maxTaps per output pixel
};

// `srcExtent` source pixels (possibly fractional) map onto `outExtent` output pixels.
Taps computeTaps(int srcPixels, double srcExtent, int outPixels, double outExtent)
{
    Taps t;
    double scale = srcExtent / outExtent;
    double filterScale = std::max(1.0, scale);
    double support = 3.0 * filterScale;
    t.maxTaps = int(std::ceil(support)) * 2 + 2;
    t.start.resize(std::size_t(outPixels));
    t.count.resize(std::size_t(outPixels));
    t.weights.assign(std::size_t(outPixels) * std::size_t(t.maxTaps), 0);
    std::vector<double> w(std::size_t(t.maxTaps));
    for (int i = 0; i < outPixels; ++i) {
        double center = (i + 0.5) * scale;
        int lo = std::max(0, int(std::floor(center - support)));
        int hi = std::min(srcPixels, int(std::ceil(center + support)));
        hi = std::min(hi, lo + t.maxTaps);
        if (lo >= hi) {
            lo = std::clamp(int(center), 0, srcPixels - 1);
            hi = lo + 1;
        }
        double sum = 0;
        for (int k = lo; k < hi; ++k)
            sum += w[std::size_t(k - lo)] = lanczos3((k + 0.5 - center) / filterScale);
        if (std::abs(sum) < 1e-12) {
            std::fill(w.begin(), w.end(), 0.0);
            w[0] = 1, sum = 1, hi = lo + 1;
        }
        std::int32_t* out = &t.weights[std::size_t(i) * std::size_t(t.maxTaps)];
        std::int32_t total = 0;
        int biggest = 0;
        for (int k = 0; k < hi - lo; ++k) {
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
    v = (v + kWeightOne / 2) >> kWeightBits;
    return std::uint8_t(std::clamp(v, 0, 255));
}

constexpr bool kLittle = std::endian::native == std::endian::little;
constexpr int kAlphaByte = kLittle ? 3 : 0;

// Premultiplied colour may not exceed alpha; the filter's negative lobes can push it over.
inline void fixPremultiplied(std::uint8_t* px)
{
    std::uint8_t a = px[kAlphaByte];
    if (a == 255)
        return;
    for (int c = 0; c < 4; ++c)
        px[c] = std::min(px[c], a);
}

SurfaceHandle newSurface(int w, int h)
{
    SurfaceHandle s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(s.get());
    return s;
}

inline std::uint8_t* bytes(cairo_surface_t* s) { return cairo_image_surface_get_data(s); }
inline int stride(cairo_surface_t* s) { return cairo_image_surface_get_stride(s); }

// ---- blur -----------------------------------------------------------------------------

// Interleaved 4-channel 8-bit pixels, tightly packed.
struct Plane {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    Plane() = default;
    Plane(int w_, int h_) : w(w_), h(h_), px(std::size_t(w_) * std::size_t(h_) * 4) {}
    std::uint8_t* row(int y) { return px.data() + std::size_t(y) * std::size_t(w) * 4; }
    const std::uint8_t* row(int y) const { return px.data() + std::size_t(y) * std::size_t(w) * 4; }
};

// Widths of three box filters whose succession approximates a Gaussian of sigma.
void boxesForGauss(double sigma, int radii[3])
{
    const int n = 3;
    double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0)
        --wl;
    int wu = wl + 2;
    double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    int m = int(std::lround(mIdeal));
    for (int i = 0; i < n; ++i)
        radii[i] = ((i < m ? wl : wu) - 1) / 2;
}

// Running-sum box blur along rows, edge pixels repeated outward.
void boxBlurRows(const Plane& src, Plane& dst, int r)
{
    const std::uint32_t inv = (1u << 24) / std::uint32_t(2 * r + 1);
    const int w = src.w;
    for (int y = 0; y < src.h; ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = dst.row(y);
        std::uint32_t sum[4];
        for (int c = 0; c < 4; ++c) {
            sum[c] = std::uint32_t(r + 1) * s[c];
            for (int i = 1; i <= r; ++i)
                sum[c] += s[std::min(i, w - 1) * 4 + c];
        }
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* add = s + std::min(x + r + 1, w - 1) * 4;
            const std::uint8_t* sub = s + std::max(x - r, 0) * 4;
            for (int c = 0; c < 4; ++c) {
                d[x * 4 + c] = std::uint8_t((sum[c] * inv + (1u << 23)) >> 24);
                sum[c] += add[c];
                sum[c] -= sub[c];
            }
        }
    }
}

// Running-sum box blur along columns, a whole row of sums at a time (cache friendly).
void boxBlurColumns(const Plane& src, Plane& dst, int r)
{
    const std::uint32_t inv = (1u << 24) / std::uint32_t(2 * r + 1);
    const int n = src.w * 4, h = src.h;
    std::vector<std::uint32_t> sum(std::size_t(n), 0);
    const std::uint8_t* first = src.row(0);
    for (int i = 0; i < n; ++i)
        sum[std::size_t(i)] = std::uint32_t(r + 1) * first[i];
    for (int k = 1; k <= r; ++k) {
        const std::uint8_t* s = src.row(std::min(k, h - 1));
        for (int i = 0; i < n; ++i)
            sum[std::size_t(i)] += s[i];
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = dst.row(y);
        const std::uint8_t* add = src.row(std::min(y + r + 1, h - 1));
        const std::uint8_t* sub = src.row(std::max(y - r, 0));
        std::uint32_t* s = sum.data();
        for (int i = 0; i < n; ++i) {
            d[i] = std::uint8_t((s[i] * inv + (1u << 23)) >> 24);
            s[i] += add[i];
            s[i] -= sub[i];
        }
    }
}

void gaussianInPlace(Plane& p, double sigma)
{
    int radii[3];
    boxesForGauss(sigma, radii);
    Plane tmp(p.w, p.h);
    for (int r : radii)
        if (r > 0) {
            boxBlurRows(p, tmp, r);
            std::swap(p.px, tmp.px);
        }
    for (int r : radii)
        if (r > 0) {
            boxBlurColumns(p, tmp, r);
            std::swap(p.px, tmp.px);
        }
}

// f x f block averages (partial blocks at the far edges average what they have).
Plane downsample(cairo_surface_t* s, int f)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    Plane out((w + f - 1) / f, (h + f - 1) / f);
    std::vector<std::uint32_t> acc(std::size_t(out.w) * 4);
    for (int by = 0; by < out.h; ++by) {
        std::fill(acc.begin(), acc.end(), 0u);
        int y0 = by * f, y1 = std::min(h, y0 + f);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* src = bytes(s) + std::ptrdiff_t(y) * stride(s);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    acc[std::size_t(x / f) * 4 + std::size_t(c)] += src[x * 4 + c];
        }
        std::uint8_t* d = out.row(by);
        for (int bx = 0; bx < out.w; ++bx) {
            std::uint32_t count = std::uint32_t((std::min(w, (bx + 1) * f) - bx * f) * (y1 - y0));
            for (int c = 0; c < 4; ++c)
                d[bx * 4 + c] = std::uint8_t((acc[std::size_t(bx) * 4 + std::size_t(c)] + count / 2) / count);
        }
    }
    return out;
}

// Bilinear enlargement of a block-averaged plane back onto the w x h surface.
void upsampleInto(const Plane& p, int f, cairo_surface_t* out)
{
    int w = cairo_image_surface_get_width(out), h = cairo_image_surface_get_height(out);
    const std::size_t n = static_cast<std::size_t>(w);
    std::vector<int> x0(n), x1(n), fx(n);
    for (int x = 0; x < w; ++x) {
        double sx = std::clamp((x + 0.5) / f - 0.5, 0.0, double(p.w - 1));
        x0[std::size_t(x)] = int(sx);
        x1[std::size_t(x)] = std::min(x0[std::size_t(x)] + 1, p.w - 1);
        fx[std::size_t(x)] = int(std::lround((sx - x0[std::size_t(x)]) * 256));
    }
    for (int y = 0; y < h; ++y) {
        double sy = std::clamp((y + 0.5) / f - 0.5, 0.0, double(p.h - 1));
        int y0 = int(sy), y1 = std::min(y0 + 1, p.h - 1), fy = int(std::lround((sy - y0) * 256));
        const std::uint8_t* top = p.row(y0);
        const std::uint8_t* bottom = p.row(y1);
        std::uint8_t* d = bytes(out) + std::ptrdiff_t(y) * stride(out);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *a = top + x0[std::size_t(x)] * 4, *b = top + x1[std::size_t(x)] * 4;
            const std::uint8_t *c = bottom + x0[std::size_t(x)] * 4, *e = bottom + x1[std::size_t(x)] * 4;
            int wx = fx[std::size_t(x)];
            for (int k = 0; k < 4; ++k) {
                int t = a[k] * (256 - wx) + b[k] * wx;
                int u = c[k] * (256 - wx) + e[k] * wx;
                d[x * 4 + k] = std::uint8_t((t * (256 - fy) + u * fy + 32768) >> 16);
            }
        }
    }
}

// Clears what lies outside the rounded rectangle (0, 0, size) of radius r, in points;
// anti-aliased edge pixels keep their inside share, as a clip would leave them.
void clearOutsideRoundedRect(cairo_surface_t* s, Size size, double scale, double r)
{
    cairo_surface_mark_dirty(s);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    double pw = cairo_image_surface_get_width(s) / scale + 1, ph = cairo_image_surface_get_height(s) / scale + 1;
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
    Taps tx = computeTaps(sw, srcExtentX, ow, width);
    Taps ty = computeTaps(sh, srcExtentY, oh, height);

    // Only the source rows that some output row reads are resampled horizontally.
    int rowLo = ty.start.front(), rowHi = ty.start.back() + ty.count.back();
    for (int i = 0; i < oh; ++i) {
        rowLo = std::min(rowLo, ty.start[std::size_t(i)]);
        rowHi = std::max(rowHi, ty.start[std::size_t(i)] + ty.count[std::size_t(i)]);
    }
    Plane mid(ow, rowHi - rowLo);
    for (int y = rowLo; y < rowHi; ++y) {
        const std::uint8_t* s = bytes(src) + std::ptrdiff_t(y) * stride(src);
        std::uint8_t* d = mid.row(y - rowLo);
        for (int x = 0; x < ow; ++x) {
            const std::int32_t* wt = &tx.weights[std::size_t(x) * std::size_t(tx.maxTaps)];
            const std::uint8_t* p = s + tx.start[std::size_t(x)] * 4;
            std::int32_t acc[4] = {0, 0, 0, 0};
            for (int k = 0, n = tx.count[std::size_t(x)]; k < n; ++k)
                for (int c = 0; c < 4; ++c)
                    acc[c] += wt[k] * p[k * 4 + c];
            for (int c = 0; c < 4; ++c)
                d[x * 4 + c] = clampByte(acc[c]);
        }
    }
    std::vector<std::int32_t> acc(std::size_t(ow) * 4);
    for (int y = 0; y < oh; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const std::int32_t* wt = &ty.weights[std::size_t(y) * std::size_t(ty.maxTaps)];
        for (int k = 0, n = ty.count[std::size_t(y)]; k < n; ++k) {
            const std::uint8_t* s = mid.row(ty.start[std::size_t(y)] + k - rowLo);
            std::int32_t wk = wt[k];
            for (std::size_t i = 0; i < acc.size(); ++i)
                acc[i] += wk * s[i];
        }
        std::uint8_t* d = bytes(out.get()) + std::ptrdiff_t(y) * stride(out.get());
        for (std::size_t i = 0; i < acc.size(); ++i)
            d[i] = clampByte(acc[i]);
        for (int x = 0; x < ow; ++x)
                fixPremultiplied(d + x * 4);
    }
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
    double sigma = std::isfinite(radius) ? std::clamp(radius, 0.0, 1000.0) : 0.0;
    SurfaceHandle out = newSurface(w, h);
    if (!out)
        return std::nullopt;
    if (sigma < 0.5) {
        for (int y = 0; y < h; ++y)
            std::memcpy(bytes(out.get()) + std::ptrdiff_t(y) * stride(out.get()), bytes(src) + std::ptrdiff_t(y) * stride(src),
                        std::size_t(w) * 4);
    } else {
        // Large blurs run on a reduced copy: the result holds no detail finer than sigma,
        // so blurring at 1/f and enlarging again loses nothing visible and costs ~1/f^2.
        // The block average and the bilinear enlargement blur a little themselves
        // (variance about f^2/12 + f^2/6); the small blur leaves that share out.
        int f = 1;
        while (f < 16 && sigma / (2 * f) >= 3.0)
            f *= 2;
        if (f == 1) {
            Plane p(w, h);
            for (int y = 0; y < h; ++y)
                std::memcpy(p.row(y), bytes(src) + std::ptrdiff_t(y) * stride(src), std::size_t(w) * 4);
            gaussianInPlace(p, sigma);
            for (int y = 0; y < h; ++y)
                std::memcpy(bytes(out.get()) + std::ptrdiff_t(y) * stride(out.get()), p.row(y), std::size_t(w) * 4);
        } else {
            Plane small = downsample(src, f);
            double rest = std::sqrt(std::max(0.25, sigma * sigma - f * f / 4.0)) / f;
            gaussianInPlace(small, rest);
            upsampleInto(small, f, out.get());
        }
    }
    clearOutsideRoundedRect(out.get(), picture.size(), picture.scale(), cornerRadiusFor(picture.size(), 8, false));
    return Picture::fromSurface(out.get(), picture.scale(), picture.size());
}

double cornerRadiusFor(Size size, double r, bool wholeSide)
{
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
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes(out.get()) + std::ptrdiff_t(y) * stride(out.get()), bytes(src) + std::ptrdiff_t(y) * stride(src),
                    std::size_t(w) * 4);
    clearOutsideRoundedRect(out.get(), picture.size(), picture.scale(), cornerRadiusFor(picture.size(), radius, wholeSide));
    return Picture::fromSurface(out.get(), picture.scale(), picture.size());
}

} // namespace qm
