#include "server/painter/Finish.h"

#include "server/painter/PaintKit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::server::painter {
namespace {

cv::Mat view(RgbImage& image) { return cv::Mat(image.height, image.width, CV_8UC3, image.pixels.data()); }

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
    for (int y = 0; y < img.rows; ++y) {
        uint8_t* row = img.ptr<uint8_t>(y);
        const float* t = tile.ptr<float>(y % tile.rows);
        for (int x = 0; x < img.cols; ++x) {
            float k = 1.0f + amount * (t[x % tile.cols] - 0.5f);
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = cv::saturate_cast<uint8_t>(float(row[x * 3 + c]) * k);
        }
    }
}

cv::Mat halfSize(const cv::Mat& img)
{
    cv::Mat small;
    if (std::min(img.cols, img.rows) >= 64)
        cv::pyrDown(img, small);
    else
        small = img.clone();
    return small;
}

void oil(cv::Mat& img, int64_t seed)
{
    cv::Mat small = halfSize(img), flat;
    cv::pyrMeanShiftFiltering(small, flat, 5, 26, 1);
    cv::resize(flat, img, img.size(), 0, 0, cv::INTER_LINEAR);
    // Short strokes laid diagonally, then a little crispness back on the edges.
    texture(img, noiseTile(96, seed, 0.8, cv::Size(5, 5)), 0.12f);
    cv::Mat soft;
    cv::GaussianBlur(img, soft, cv::Size(), 1.2);
    cv::addWeighted(img, 1.3, soft, -0.3, 0, img);
}

void watercolor(cv::Mat& img, int64_t seed)
{
    cv::Mat soft;
    cv::medianBlur(img, soft, 5);
    // Pigment pools where washes meet: darken along the edges of the flattened picture.
    cv::Mat grey, edges;
    cv::cvtColor(soft, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(), 1.5);
    cv::Laplacian(grey, edges, CV_16S, 3);
    cv::convertScaleAbs(edges, edges);
    cv::GaussianBlur(edges, edges, cv::Size(), 1.2);
    cv::Mat bled;
    cv::GaussianBlur(soft, bled, cv::Size(), 2.0);
    cv::addWeighted(soft, 0.65, bled, 0.35, 0, soft);
    for (int y = 0; y < img.rows; ++y) {
        uint8_t* out = img.ptr<uint8_t>(y);
        const uint8_t* s = soft.ptr<uint8_t>(y);
        const uint8_t* e = edges.ptr<uint8_t>(y);
        for (int x = 0; x < img.cols; ++x) {
            float pool = 1.0f - std::min(0.5f, float(e[x]) / 255.0f * 3.5f);
            for (int c = 0; c < 3; ++c) {
                float v = float(s[x * 3 + c]) * pool;
                out[x * 3 + c] = cv::saturate_cast<uint8_t>(v * 0.88f + 255.0f * 0.12f); // paper shows through
            }
        }
    }
    texture(img, noiseTile(128, seed, 1.0), 0.12f);
}

void pencil(cv::Mat& img, int64_t seed)
{
    cv::Mat grey, inverted, blurred;
    cv::cvtColor(img, grey, cv::COLOR_RGB2GRAY);
    cv::bitwise_not(grey, inverted);
    const double sigma = std::max(1.5, double(std::max(img.cols, img.rows)) / 120.0);
    cv::GaussianBlur(inverted, blurred, cv::Size(), sigma);
    cv::Mat tile = noiseTile(64, seed, 0.0, cv::Size(9, 9));
    cv::Mat sketch(img.size(), CV_8U);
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
    const double S = std::max(img.cols, img.rows);
    cv::Mat grey, gx, gy, magnitude;
    cv::cvtColor(img, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(), 1.0);
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, magnitude);
    cv::Mat lines(img.size(), CV_32FC3);
    static const std::array<cv::Vec3f, 2> fallback{cv::Vec3f(1.0f, 0.2f, 0.8f), cv::Vec3f(0.2f, 0.9f, 1.0f)};
    for (int y = 0; y < img.rows; ++y) {
        const cv::Vec3b* in = img.ptr<cv::Vec3b>(y);
        const float* m = magnitude.ptr<float>(y);
        cv::Vec3f* out = lines.ptr<cv::Vec3f>(y);
        for (int x = 0; x < img.cols; ++x) {
            float edge = std::min(1.0f, std::max(0.0f, (m[x] - 40.0f) / 160.0f));
            // The tube takes the pixel's own hue at full strength; greys get pink or cyan.
            float hi = std::max({float(in[x][0]), float(in[x][1]), float(in[x][2])});
            float lo = std::min({float(in[x][0]), float(in[x][1]), float(in[x][2])});
            cv::Vec3f hue = hi - lo < 30.0f ? fallback[size_t((x * 2 / std::max(1, img.cols)) & 1)]
                                             : cv::Vec3f((in[x][0] - lo) / (hi - lo), (in[x][1] - lo) / (hi - lo), (in[x][2] - lo) / (hi - lo));
            out[x] = hue * edge;
        }
    }
    cv::Mat glow;
    cv::GaussianBlur(lines, glow, cv::Size(), S / 110.0);
    for (int y = 0; y < img.rows; ++y) {
        cv::Vec3b* px = img.ptr<cv::Vec3b>(y);
        const cv::Vec3f* l = lines.ptr<cv::Vec3f>(y);
        const cv::Vec3f* g = glow.ptr<cv::Vec3f>(y);
        for (int x = 0; x < img.cols; ++x)
            for (int c = 0; c < 3; ++c) {
                float base = float(px[x][c]) / 255.0f * 0.3f;
                float light = std::min(1.0f, l[x][c] + g[x][c] * 2.2f);
                px[x][c] = cv::saturate_cast<uint8_t>((1.0f - (1.0f - base) * (1.0f - light)) * 255.0f);
            }
    }
}

void cartoon(cv::Mat& img)
{
    cv::Mat small = halfSize(img), smooth1, smooth2;
    cv::bilateralFilter(small, smooth1, 5, 50, 4);
    cv::bilateralFilter(smooth1, smooth2, 5, 50, 4);
    cv::Mat flat;
    cv::resize(smooth2, flat, img.size(), 0, 0, cv::INTER_LINEAR);
    // Flat tones: brightness and saturation in a few steps, the hue kept.
    cv::cvtColor(flat, flat, cv::COLOR_RGB2HSV);
    for (int y = 0; y < flat.rows; ++y) {
        cv::Vec3b* p = flat.ptr<cv::Vec3b>(y);
        for (int x = 0; x < flat.cols; ++x) {
            p[x][1] = uint8_t(std::min(255, (p[x][1] / 64) * 64 + 48));
            p[x][2] = uint8_t(std::min(255, (p[x][2] / 51) * 51 + 40));
        }
    }
    cv::cvtColor(flat, flat, cv::COLOR_HSV2RGB);
    cv::Mat grey, edges;
    cv::cvtColor(img, grey, cv::COLOR_RGB2GRAY);
    cv::medianBlur(grey, grey, 5);
    cv::Canny(grey, edges, 40, 110);
    if (std::max(img.cols, img.rows) >= 400)
        cv::dilate(edges, edges, cv::Mat());
    flat.setTo(cv::Scalar(18, 16, 22), edges);
    flat.copyTo(img);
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
