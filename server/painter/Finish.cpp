#include "server/painter/Finish.h"

#include "server/painter/PaintKit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace qm::server::painter {
namespace {

// Gives a pass's kept matrices back when it ends, if its picture was a big one.
class ReleaseIfBig {
public:
    ReleaseIfBig(size_t pixels, std::initializer_list<cv::Mat*> mats) : big_(pixels > kKeptWorkingPixels), mats_(mats) {}
    ~ReleaseIfBig()
    {
        if (big_)
            for (cv::Mat* m : mats_)
                m->release();
    }
    ReleaseIfBig(const ReleaseIfBig&) = delete;
    ReleaseIfBig& operator=(const ReleaseIfBig&) = delete;

private:
    bool big_;
    std::vector<cv::Mat*> mats_;
};

cv::Mat view(RgbImage& image) { return cv::Mat(image.height, image.width, CV_8UC3, image.pixels.data()); }

// Each pass keeps its working matrices per thread, one for each size and type it needs:
// the next picture of the same size reuses them instead of faulting in fresh memory.
// (An operation whose output differs in size or type from what a matrix held reallocates
// it, so no matrix serves two roles.)

// A seeded tile of soft noise, 0..1, for paper and brush texture; it repeats seamlessly.
cv::Mat noiseTile(int size, int64_t seed, double blur, cv::Size motion = {})
{
    Rng rng(mix64(uint64_t(seed) ^ 0x7465787475726531ULL));
    cv::Mat tile(size, size, CV_32F);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            tile.at<float>(y, x) = rng.uniform();
    // Filter a wrapped copy and keep its middle, so the edges match when tiled.
    const int pad = size / 2;
    cv::Mat wide;
    cv::copyMakeBorder(tile, wide, pad, pad, pad, pad, cv::BORDER_WRAP);
    if (motion.width > 0) {
        // Streaks along a diagonal, like brush strokes.
        cv::Mat kernel = cv::Mat::zeros(motion, CV_32F);
        for (int i = 0; i < motion.width; ++i)
            kernel.at<float>(std::min(i, motion.height - 1), i) = 1.0f / float(motion.width);
        cv::filter2D(wide, wide, -1, kernel);
    }
    if (blur > 0)
        cv::GaussianBlur(wide, wide, cv::Size(), blur);
    tile = wide(cv::Rect(pad, pad, size, size)).clone();
    cv::normalize(tile, tile, 0, 1, cv::NORM_MINMAX);
    return tile;
}

// Multiplies the picture by 1 + amount * (tile - 0.5), the tile repeated across it.
void texture(cv::Mat& img, const cv::Mat& tile, float amount)
{
    // Factors in 1/256, one per channel, so each stretch of a row one tile wide is a plain
    // run of bytes against a run of factors (which the compiler vectorises).
    const size_t span = size_t(tile.cols) * 3;
    std::vector<uint16_t> factor(size_t(tile.rows) * span);
    for (int y = 0; y < tile.rows; ++y)
        for (int x = 0; x < tile.cols; ++x) {
            const auto f = uint16_t(std::max(0.0f, 1.0f + amount * (tile.at<float>(y, x) - 0.5f)) * 256.0f);
            for (size_t c = 0; c < 3; ++c)
                factor[size_t(y) * span + size_t(x) * 3 + c] = f;
        }
    const size_t rowBytes = size_t(img.cols) * 3;
    for (int y = 0; y < img.rows; ++y) {
        uint8_t* row = img.ptr<uint8_t>(y);
        const uint16_t* f = &factor[size_t(y % tile.rows) * span];
        for (size_t start = 0; start < rowBytes; start += span) {
            const size_t n = std::min(span, rowBytes - start);
            uint8_t* p = row + start;
            for (size_t i = 0; i < n; ++i)
                p[i] = uint8_t(std::min(255u, (uint32_t(p[i]) * f[i]) >> 8));
        }
    }
}

void halfSize(const cv::Mat& img, cv::Mat& out)
{
    if (std::min(img.cols, img.rows) >= 64)
        cv::resize(img, out, cv::Size((img.cols + 1) / 2, (img.rows + 1) / 2), 0, 0, cv::INTER_AREA);
    else
        img.copyTo(out);
}

// Kuwahara: each pixel takes the mean colour of whichever of its four neighbouring
// squares is the most even, which flattens areas into strokes and keeps the edges.
void kuwahara(const cv::Mat& img, int radius, cv::Mat& out)
{
    // (img is the half-size copy: a quarter of the picture's pixels.)
    thread_local cv::Mat grey8, grey, grey2, mean, meanGrey, meanGrey2;
    const ReleaseIfBig release(img.total() * 4, {&grey8, &grey, &grey2, &mean, &meanGrey, &meanGrey2});
    cv::cvtColor(img, grey8, cv::COLOR_RGB2GRAY);
    grey8.convertTo(grey, CV_32F);
    cv::multiply(grey, grey, grey2);
    const cv::Size box(radius + 1, radius + 1);
    // Box means anchored at the top-left corner: mean(x, y) covers [x, x + r] x [y, y + r].
    cv::boxFilter(img, mean, CV_16UC3, box, cv::Point(0, 0), true, cv::BORDER_REPLICATE);
    cv::boxFilter(grey, meanGrey, -1, box, cv::Point(0, 0), true, cv::BORDER_REPLICATE);
    cv::boxFilter(grey2, meanGrey2, -1, box, cv::Point(0, 0), true, cv::BORDER_REPLICATE);
    out.create(img.size(), CV_8UC3);
    for (int y = 0; y < img.rows; ++y) {
        cv::Vec3b* o = out.ptr<cv::Vec3b>(y);
        const int rows[2] = {y, std::max(0, y - radius)};
        for (int x = 0; x < img.cols; ++x) {
            const int cols[2] = {x, std::max(0, x - radius)};
            float best = 1e30f;
            int by = y, bx = x;
            for (int q = 0; q < 4; ++q) {
                const int qy = rows[q >> 1], qx = cols[q & 1];
                const float m = meanGrey.ptr<float>(qy)[qx];
                const float var = meanGrey2.ptr<float>(qy)[qx] - m * m;
                if (var < best) {
                    best = var;
                    by = qy;
                    bx = qx;
                }
            }
            const cv::Vec3w& c = mean.ptr<cv::Vec3w>(by)[bx];
            o[x] = cv::Vec3b(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
        }
    }
}

void oil(cv::Mat& img, int64_t seed)
{
    thread_local cv::Mat small, flatSmall, flat, grey, softened, gx, gy, blurred;
    const ReleaseIfBig release(img.total(), {&small, &flatSmall, &flat, &grey, &softened, &gx, &gy, &blurred});
    halfSize(img, small);
    kuwahara(small, std::max(2, std::max(small.cols, small.rows) / 90), flatSmall);
    cv::resize(flatSmall, flat, img.size(), 0, 0, cv::INTER_LINEAR);
    // Strokes fill the areas; along strong edges the picture keeps its own, crisp outline.
    cv::cvtColor(img, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(img, softened, cv::Size(3, 3), 0.8);
    cv::Sobel(grey, gx, CV_16S, 1, 0);
    cv::Sobel(grey, gy, CV_16S, 0, 1);
    // Per row: the share kept (in 1/256) for each byte first, then the blend as one run.
    std::vector<uint16_t> keep(size_t(img.cols) * 3);
    for (int y = 0; y < img.rows; ++y) {
        uint8_t* out = img.ptr<uint8_t>(y);
        const uint8_t* f = flat.ptr<uint8_t>(y);
        const uint8_t* o = softened.ptr<uint8_t>(y);
        const int16_t* dx = gx.ptr<int16_t>(y);
        const int16_t* dy = gy.ptr<int16_t>(y);
        for (int x = 0; x < img.cols; ++x) {
            const auto k = uint16_t(std::clamp((std::abs(dx[x]) + std::abs(dy[x]) - 60) * 256 / 200, 0, 256));
            keep[size_t(x) * 3] = keep[size_t(x) * 3 + 1] = keep[size_t(x) * 3 + 2] = k;
        }
        for (size_t i = 0; i < keep.size(); ++i)
            out[i] = uint8_t((uint32_t(f[i]) * (256u - keep[i]) + uint32_t(o[i]) * keep[i]) >> 8);
    }
    // Short strokes laid diagonally, then a little crispness back on the edges.
    texture(img, noiseTile(96, seed, 0.8, cv::Size(5, 5)), 0.12f);
    cv::GaussianBlur(img, blurred, cv::Size(5, 5), 1.2);
    cv::addWeighted(img, 1.3, blurred, -0.3, 0, img);
}

void watercolor(cv::Mat& img, int64_t seed)
{
    thread_local cv::Mat soft, grey, laplacian, edges, bledSmall, bled;
    const ReleaseIfBig release(img.total(), {&soft, &grey, &laplacian, &edges, &bledSmall, &bled});
    cv::medianBlur(img, soft, 5);
    // Pigment pools where washes meet: darken along the edges of the flattened picture.
    cv::cvtColor(soft, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(5, 5), 1.5);
    cv::Laplacian(grey, laplacian, CV_16S, 3);
    cv::convertScaleAbs(laplacian, edges);
    cv::GaussianBlur(edges, edges, cv::Size(5, 5), 1.2);
    // Colours bleed a little across the edges.
    halfSize(soft, bledSmall);
    cv::GaussianBlur(bledSmall, bledSmall, cv::Size(5, 5), 1.0);
    cv::resize(bledSmall, bled, soft.size(), 0, 0, cv::INTER_LINEAR);
    cv::addWeighted(soft, 0.65, bled, 0.35, 0, soft);
    for (int y = 0; y < img.rows; ++y) {
        uint8_t* out = img.ptr<uint8_t>(y);
        const uint8_t* sp = soft.ptr<uint8_t>(y);
        const uint8_t* e = edges.ptr<uint8_t>(y);
        for (int x = 0; x < img.cols; ++x) {
            // pool in 1/256: 1 - min(0.5, edge * 3.5 / 255); paper shows through at 12%.
            const int pool = 256 - std::min(128, int(e[x]) * 7 / 2);
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = uint8_t(((sp[x * 3 + c] * pool) >> 8) * 225 / 256 + 31);
        }
    }
    texture(img, noiseTile(128, seed, 1.0), 0.12f);
}

void pencil(cv::Mat& img, int64_t seed)
{
    thread_local cv::Mat grey, blurredSmall, blurred, sketch;
    const ReleaseIfBig release(img.total(), {&grey, &blurredSmall, &blurred, &sketch});
    cv::cvtColor(img, grey, cv::COLOR_RGB2GRAY);
    // The negative, blurred wide; done at half size, where the blur is cheap.
    halfSize(grey, blurredSmall);
    cv::bitwise_not(blurredSmall, blurredSmall);
    const double sigma = std::max(1.0, double(std::max(img.cols, img.rows)) / 240.0);
    cv::GaussianBlur(blurredSmall, blurredSmall, cv::Size(), sigma);
    cv::resize(blurredSmall, blurred, grey.size(), 0, 0, cv::INTER_LINEAR);
    const cv::Mat tile = noiseTile(64, seed, 0.0, cv::Size(9, 9));
    sketch.create(img.size(), CV_8U);
    for (int y = 0; y < img.rows; ++y) {
        const uint8_t* g = grey.ptr<uint8_t>(y);
        const uint8_t* b = blurred.ptr<uint8_t>(y);
        const float* t = tile.ptr<float>(y % tile.rows);
        uint8_t* out = sketch.ptr<uint8_t>(y);
        for (int x = 0; x < img.cols; ++x) {
            // Colour dodge of the picture by its blurred negative leaves the lines.
            float dodge = std::min(255.0f, float(g[x]) * 256.0f / float(256 - b[x])) / 255.0f;
            // Pressed harder: faint lines darken, and the tones underneath show a little.
            dodge = 255.0f * (dodge * dodge * (0.7f + 0.3f * float(g[x]) / 255.0f));
            // Hatching in the darker tones.
            float dark = 1.0f - float(g[x]) / 255.0f;
            float hatch = t[x % tile.cols] > 0.62f ? std::max(0.0f, dark - 0.45f) * 120.0f : 0.0f;
            out[x] = cv::saturate_cast<uint8_t>(dodge - hatch);
        }
    }
    cv::cvtColor(sketch, img, cv::COLOR_GRAY2RGB);
    texture(img, noiseTile(128, seed + 1, 0.7), 0.06f);
}

// Median cut: split the colour box with the widest range at its median until there are
// `colours` boxes; each box's mean is one palette entry.
std::vector<cv::Vec3b> medianCut(const cv::Mat& img, int colours)
{
    std::vector<cv::Vec3b> pixels(img.begin<cv::Vec3b>(), img.end<cv::Vec3b>());
    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes{{0, pixels.size()}};
    auto widest = [&](const Box& b, int& channel) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, int(pixels[i][c]));
                hi = std::max(hi, int(pixels[i][c]));
            }
            if (hi - lo > best) {
                best = hi - lo;
                channel = c;
            }
        }
        return best;
    };
    while (int(boxes.size()) < colours) {
        int pick = -1, pickChannel = 0, pickRange = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int channel = 0, range = widest(boxes[i], channel);
            if (boxes[i].end - boxes[i].begin > 1 && range > pickRange) {
                pick = int(i);
                pickChannel = channel;
                pickRange = range;
            }
        }
        if (pick < 0)
            break;
        Box b = boxes[size_t(pick)];
        size_t mid = b.begin + (b.end - b.begin) / 2;
        std::nth_element(pixels.begin() + long(b.begin), pixels.begin() + long(mid), pixels.begin() + long(b.end),
                         [&](const cv::Vec3b& x, const cv::Vec3b& y) { return x[pickChannel] < y[pickChannel]; });
        boxes[size_t(pick)] = {b.begin, mid};
        boxes.push_back({mid, b.end});
    }
    std::vector<cv::Vec3b> palette;
    for (const Box& b : boxes) {
        int sum[3] = {0, 0, 0};
        for (size_t i = b.begin; i < b.end; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += pixels[i][c];
        int n = std::max<int>(1, int(b.end - b.begin));
        palette.push_back(cv::Vec3b(uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n)));
    }
    return palette;
}

void pixelArt(cv::Mat& img)
{
    const int block = pixelBlock(img.cols, img.rows);
    const int sw = (img.cols + block - 1) / block, sh = (img.rows + block - 1) / block;
    cv::Mat small;
    cv::resize(img, small, cv::Size(sw, sh), 0, 0, cv::INTER_AREA);
    // A touch more saturation and contrast reads as a game's palette.
    small.convertTo(small, -1, 1.15, -12);
    auto palette = medianCut(small, kPixelArtColours);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            cv::Vec3b& p = small.at<cv::Vec3b>(y, x);
            int best = 0, bestD = 1 << 30;
            for (size_t i = 0; i < palette.size(); ++i) {
                int d = 0;
                for (int c = 0; c < 3; ++c)
                    d += (int(p[c]) - int(palette[i][c])) * (int(p[c]) - int(palette[i][c]));
                if (d < bestD) {
                    bestD = d;
                    best = int(i);
                }
            }
            p = palette[size_t(best)];
        }
    for (int y = 0; y < img.rows; ++y) {
        const cv::Vec3b* s = small.ptr<cv::Vec3b>(y / block);
        cv::Vec3b* out = img.ptr<cv::Vec3b>(y);
        for (int x = 0; x < img.cols; ++x)
            out[x] = s[x / block];
    }
}

void neon(cv::Mat& img)
{
    thread_local cv::Mat grey, gx, gy, lines, glowSmall, glow;
    const ReleaseIfBig release(img.total(), {&grey, &gx, &gy, &lines, &glowSmall, &glow});
    cv::cvtColor(img, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 1.0);
    cv::Sobel(grey, gx, CV_16S, 1, 0);
    cv::Sobel(grey, gy, CV_16S, 0, 1);
    lines.create(img.size(), CV_8UC3);
    static const cv::Vec3b fallback[2] = {cv::Vec3b(255, 51, 204), cv::Vec3b(51, 230, 255)};
    for (int y = 0; y < img.rows; ++y) {
        const cv::Vec3b* in = img.ptr<cv::Vec3b>(y);
        const int16_t* dx = gx.ptr<int16_t>(y);
        const int16_t* dy = gy.ptr<int16_t>(y);
        cv::Vec3b* out = lines.ptr<cv::Vec3b>(y);
        for (int x = 0; x < img.cols; ++x) {
            // |gradient| by its L1 norm, which is close enough to light an edge by.
            const int magnitude = (std::abs(dx[x]) + std::abs(dy[x])) * 3 / 4;
            const int edge = std::clamp((magnitude - 40) * 255 / 160, 0, 255);
            if (edge == 0) {
                out[x] = cv::Vec3b(0, 0, 0);
                continue;
            }
            // The tube takes the pixel's own hue at full strength; greys get pink or cyan.
            const int hi = std::max({in[x][0], in[x][1], in[x][2]}), lo = std::min({in[x][0], in[x][1], in[x][2]});
            cv::Vec3b hue = hi - lo < 30 ? fallback[(x * 2 / std::max(1, img.cols)) & 1]
                                         : cv::Vec3b(uint8_t((in[x][0] - lo) * 255 / (hi - lo)), uint8_t((in[x][1] - lo) * 255 / (hi - lo)),
                                                     uint8_t((in[x][2] - lo) * 255 / (hi - lo)));
            out[x] = cv::Vec3b(uint8_t(hue[0] * edge / 255), uint8_t(hue[1] * edge / 255), uint8_t(hue[2] * edge / 255));
        }
    }
    // The glow is wide and soft: blur a quarter-size copy.
    const double S = std::max(img.cols, img.rows);
    const double shrink = S >= 128 ? 0.25 : 1.0;
    cv::resize(lines, glowSmall, cv::Size(), shrink, shrink, cv::INTER_AREA);
    cv::GaussianBlur(glowSmall, glowSmall, cv::Size(), S / 110.0 * shrink);
    cv::resize(glowSmall, glow, lines.size(), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < img.rows; ++y) {
        uint8_t* px = img.ptr<uint8_t>(y);
        const uint8_t* l = lines.ptr<uint8_t>(y);
        const uint8_t* g = glow.ptr<uint8_t>(y);
        for (int i = 0; i < img.cols * 3; ++i) {
            const int base = px[i] * 77 / 256; // the scene at 30%
            const int light = std::min(255, l[i] + g[i] * 9 / 4);
            px[i] = uint8_t(255 - (255 - base) * (255 - light) / 255);
        }
    }
}

// The gradient (L1, of a 3 x 3 Sobel) above which the cartoon draws an outline.
constexpr int kCartoonInk = 60;

void cartoon(cv::Mat& img)
{
    thread_local cv::Mat small, smooth1, smooth2, flat, hsv, greySmall, greyMedian, grey, gx, gy;
    const ReleaseIfBig release(img.total(), {&small, &smooth1, &smooth2, &flat, &hsv, &greySmall, &greyMedian, &grey, &gx, &gy});
    halfSize(img, small);
    cv::bilateralFilter(small, smooth1, 5, 50, 4);
    cv::bilateralFilter(smooth1, smooth2, 5, 50, 4);
    cv::resize(smooth2, flat, img.size(), 0, 0, cv::INTER_LINEAR);
    // Ink where the smoothed picture changes steeply, once a median has taken out its
    // sparkle; the upscaling widens the lines to a couple of pixels. (Gradients rather than
    // Canny, which wants fresh buffers on every call.)
    cv::cvtColor(smooth2, greySmall, cv::COLOR_RGB2GRAY);
    cv::medianBlur(greySmall, greyMedian, 5);
    cv::resize(greyMedian, grey, img.size(), 0, 0, cv::INTER_LINEAR);
    cv::Sobel(grey, gx, CV_16S, 1, 0);
    cv::Sobel(grey, gy, CV_16S, 0, 1);
    // Flat tones: brightness and saturation in a few steps, the hue kept.
    // (Converting in place would copy the picture first; a matrix of its own does not.)
    cv::cvtColor(flat, hsv, cv::COLOR_RGB2HSV);
    for (int y = 0; y < hsv.rows; ++y) {
        cv::Vec3b* p = hsv.ptr<cv::Vec3b>(y);
        for (int x = 0; x < hsv.cols; ++x) {
            p[x][1] = uint8_t(std::min(255, (p[x][1] / 64) * 64 + 48));
            p[x][2] = uint8_t(std::min(255, (p[x][2] / 51) * 51 + 40));
        }
    }
    cv::cvtColor(hsv, flat, cv::COLOR_HSV2RGB);
    const cv::Vec3b ink(18, 16, 22);
    for (int y = 0; y < img.rows; ++y) {
        const int16_t* dx = gx.ptr<int16_t>(y);
        const int16_t* dy = gy.ptr<int16_t>(y);
        const cv::Vec3b* f = flat.ptr<cv::Vec3b>(y);
        cv::Vec3b* out = img.ptr<cv::Vec3b>(y);
        for (int x = 0; x < img.cols; ++x)
            out[x] = std::abs(dx[x]) + std::abs(dy[x]) > kCartoonInk ? ink : f[x];
    }
}

} // namespace

int pixelBlock(int width, int height)
{
    return std::max(2, int(std::lround(double(std::min(width, height)) / 64.0)));
}

void applyFinish(RgbImage& image, Finish finish, int64_t seed)
{
    // Too small to carry a style; photos keep their grain and nothing else.
    if (finish == Finish::None || finish == Finish::Photo || std::min(image.width, image.height) < 8)
        return;
    cv::Mat img = view(image);
    switch (finish) {
    case Finish::Oil: oil(img, seed); break;
    case Finish::Watercolor: watercolor(img, seed); break;
    case Finish::Pencil: pencil(img, seed); break;
    case Finish::PixelArt: pixelArt(img); break;
    case Finish::Neon: neon(img); break;
    case Finish::Cartoon: cartoon(img); break;
    default: break;
    }
}

} // namespace qm::server::painter
