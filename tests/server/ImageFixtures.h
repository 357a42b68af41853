#pragma once
// Small picture helpers shared by the service tests.

#include "server/RgbImage.h"

#include <cmath>
#include <cstdlib>

namespace qm::server::test {

// A smooth diagonal gradient, easy to compare after lossy round trips.
inline RgbImage gradient(int w, int h)
{
    RgbImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.row(y) + x * 3;
            p[0] = uint8_t(40 + 160 * x / std::max(1, w - 1));
            p[1] = uint8_t(60 + 120 * y / std::max(1, h - 1));
            p[2] = 120;
        }
    return img;
}

inline RgbImage solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    RgbImage img(w, h);
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        img.pixels[i] = r;
        img.pixels[i + 1] = g;
        img.pixels[i + 2] = b;
    }
    return img;
}

inline void fillRect(RgbImage& img, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = img.row(y) + x * 3;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
}

inline double meanAbsDiff(const RgbImage& a, const RgbImage& b)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

inline double channelMean(const RgbImage& img, int channel)
{
    double sum = 0;
    for (size_t i = size_t(channel); i < img.pixels.size(); i += 3)
        sum += img.pixels[i];
    return sum / double(img.pixels.size() / 3);
}

inline double lumaStdDev(const RgbImage& img)
{
    double sum = 0, sq = 0;
    size_t n = img.pixels.size() / 3;
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        double l = 0.3 * img.pixels[i] + 0.59 * img.pixels[i + 1] + 0.11 * img.pixels[i + 2];
        sum += l;
        sq += l * l;
    }
    double mean = sum / double(n);
    return std::sqrt(std::max(0.0, sq / double(n) - mean * mean));
}

// Mean absolute horizontal neighbour difference: how much fine detail a picture has.
inline double detail(const RgbImage& img)
{
    double sum = 0;
    size_t count = 0;
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* r = img.row(y);
        for (int x = 1; x < img.width; ++x, ++count)
            sum += std::abs(int(r[x * 3 + 1]) - int(r[(x - 1) * 3 + 1]));
    }
    return count ? sum / double(count) : 0;
}

// A stylised face the frontal-face cascade finds, also after a JPEG round trip: a grainy
// skin oval (centre (120, 100), radii 60 x 80) on a flat blue-grey ground, dark eyes and
// a mouth. The grain gives a restoration something to smooth.
inline RgbImage stylisedFace()
{
    RgbImage img = solid(240, 200, 90, 110, 140);
    unsigned state = 12345;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 240; ++x) {
            double dx = (x - 120) / 60.0, dy = (y - 100) / 80.0;
            if (dx * dx + dy * dy < 1) {
                state = state * 1103515245u + 12345u;
                const int grain = int((state >> 16) % 17) - 8;
                uint8_t* p = img.row(y) + x * 3;
                p[0] = uint8_t(220 + grain / 2), p[1] = uint8_t(180 + grain), p[2] = uint8_t(150 + grain);
            }
        }
    fillRect(img, 92, 75, 108, 85, 30, 20, 20);
    fillRect(img, 132, 75, 148, 85, 30, 20, 20);
    fillRect(img, 100, 130, 140, 138, 120, 40, 40);
    return img;
}

// Mean absolute difference of a and b (same size) over the pixels where inside(x, y) holds.
template <class Inside>
double meanAbsDiffWhere(const RgbImage& a, const RgbImage& b, Inside inside)
{
    double sum = 0;
    size_t count = 0;
    for (int y = 0; y < a.height && y < b.height; ++y)
        for (int x = 0; x < a.width && x < b.width; ++x) {
            if (!inside(x, y))
                continue;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.row(y)[x * 3 + c]) - int(b.row(y)[x * 3 + c]));
            count += 3;
        }
    return count ? sum / double(count) : 0;
}

} // namespace qm::server::test
