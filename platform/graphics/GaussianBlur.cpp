#include "platform/graphics/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The hot loops are written twice: on 8-lane vectors of the compiler's own (any target)
// and, on x86, with AVX2 instructions, chosen at run time where the processor has them.
// The loops that remain are left to the compiler's vectoriser.

namespace qm {

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
typedef u8 Bytes8 __attribute__((vector_size(8)));
typedef u16 Words8 __attribute__((vector_size(16)));

// 8 bytes from anywhere, widened to 16-bit lanes.
[[gnu::always_inline]] inline Words8 load8(const u8* p)
{
    Bytes8 v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, Words8);
}

[[gnu::always_inline]] inline void store8(u8* p, Words8 v)
{
    Bytes8 b = __builtin_convertvector(v, Bytes8);
    std::memcpy(p, &b, sizeof b);
}

// The Gaussian sampled at whole pixels and cut where 8-bit blurs usually cut it (an odd
// 6 sigma + 1 taps), in 1/256ths: half[0] is the centre weight, half[t] the weight at ±t.
// They sum to exactly 256, so flat areas stay flat; zero tails are dropped.
std::vector<u16> halfKernel(double sigma)
{
    const int radius = (int(std::lround(sigma * 6 + 1)) | 1) / 2;
    std::vector<double> k(std::size_t(radius) + 1);
    double sum = 0;
    for (int i = 0; i <= radius; ++i) {
        k[std::size_t(i)] = std::exp(-0.5 * i * i / (sigma * sigma));
        sum += i == 0 ? k[0] : 2 * k[std::size_t(i)];
    }
    std::vector<u16> half(k.size());
    int sides = 0;
    for (int i = 1; i <= radius; ++i) {
        half[std::size_t(i)] = u16(std::lround(k[std::size_t(i)] / sum * 256));
        sides += 2 * half[std::size_t(i)];
    }
    half[0] = u16(256 - sides);
    while (half.size() > 1 && half.back() == 0)
        half.pop_back();
    return half;
}

// out[j] = (w0 centre[j] + sum over t of w_t (up[t][j] + down[t][j]) + 128) / 256 for
// the n bytes of a row. No lane overflows: the weights sum to 256.
using ConvolveRow = void (*)(const u8* const* up, const u8* const* down, const u8* centre, const u16* w, int r,
                             std::size_t n, u8* out);

// What no vector loop takes: the last bytes of a row, from `from` on.
void convolveTail(const u8* const* up, const u8* const* down, const u8* centre, const u16* w, int r, std::size_t from,
                  std::size_t n, u8* out)
{
    for (std::size_t j = from; j < n; ++j) {
        unsigned acc = centre[j] * unsigned(w[0]) + 128u;
        for (int t = 1; t <= r; ++t)
            acc += (up[t][j] + down[t][j]) * unsigned(w[t]);
        out[j] = u8(acc >> 8);
    }
}

void convolveRowPortable(const u8* const* up, const u8* const* down, const u8* centre, const u16* w, int r,
                         std::size_t n, u8* out)
{
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        Words8 acc = load8(centre + j) * w[0] + 128;
        for (int t = 1; t <= r; ++t)
            acc += (load8(up[t] + j) + load8(down[t] + j)) * w[t];
        store8(out + j, acc >> 8);
    }
    convolveTail(up, down, centre, w, r, j, n, out);
}

// out[j] = (a[j] (256 - wb) + b[j] wb + 128) / 256 for n bytes.
using MixRows = void (*)(const u8* a, const u8* b, unsigned wb, std::size_t n, u8* out);

void mixRowsPortable(const u8* a, const u8* b, unsigned wb, std::size_t n, u8* out)
{
    const u16 wa = u16(256 - wb), wbb = u16(wb);
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8)
        store8(out + j, (load8(a + j) * wa + load8(b + j) * wbb + 128) >> 8);
    for (; j < n; ++j)
        out[j] = u8((a[j] * unsigned(wa) + b[j] * wb + 128) >> 8);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] inline __m256i widen16(const u8* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

[[gnu::target("avx2")]] inline void narrowStore16(u8* p, __m256i words)
{
    const __m256i packed = _mm256_packus_epi16(words, words); // lanes 0-7 | 0-7, 8-15 | 8-15
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}

[[gnu::target("avx2")]] void convolveRowAvx2(const u8* const* up, const u8* const* down, const u8* centre, const u16* w,
                                             int r, std::size_t n, u8* out)
{
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i w0 = _mm256_set1_epi16(short(w[0]));
    std::size_t j = 0;
    for (; j + 32 <= n; j += 32) {
        __m256i a0 = _mm256_add_epi16(_mm256_mullo_epi16(widen16(centre + j), w0), half);
        __m256i a1 = _mm256_add_epi16(_mm256_mullo_epi16(widen16(centre + j + 16), w0), half);
        for (int t = 1; t <= r; ++t) {
            const __m256i wt = _mm256_set1_epi16(short(w[t]));
            const u8* u = up[t] + j;
            const u8* d = down[t] + j;
            a0 = _mm256_add_epi16(a0, _mm256_mullo_epi16(_mm256_add_epi16(widen16(u), widen16(d)), wt));
            a1 = _mm256_add_epi16(a1, _mm256_mullo_epi16(_mm256_add_epi16(widen16(u + 16), widen16(d + 16)), wt));
        }
        narrowStore16(out + j, _mm256_srli_epi16(a0, 8));
        narrowStore16(out + j + 16, _mm256_srli_epi16(a1, 8));
    }
    convolveTail(up, down, centre, w, r, j, n, out);
}

[[gnu::target("avx2")]] void mixRowsAvx2(const u8* a, const u8* b, unsigned wb, std::size_t n, u8* out)
{
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i wa16 = _mm256_set1_epi16(short(256 - wb)), wb16 = _mm256_set1_epi16(short(wb));
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(widen16(a + j), wa16), _mm256_mullo_epi16(widen16(b + j), wb16));
        narrowStore16(out + j, _mm256_srli_epi16(_mm256_add_epi16(v, half), 8));
    }
    for (; j < n; ++j)
        out[j] = u8((a[j] * (256 - wb) + b[j] * wb + 128) >> 8);
}
#endif

struct RowKernels {
    ConvolveRow convolve = convolveRowPortable;
    MixRows mix = mixRowsPortable;
};

const RowKernels& rowKernels()
{
    static const RowKernels kernels = [] {
        RowKernels k;
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2")) {
            k.convolve = convolveRowAvx2;
            k.mix = mixRowsAvx2;
        }
#endif
        return k;
    }();
    return kernels;
}

void convolveRow(const u8* const* up, const u8* const* down, const u8* centre, const u16* w, int r, std::size_t n,
                 u8* out)
{
    rowKernels().convolve(up, down, centre, w, r, n, out);
}

void mixRows(const u8* a, const u8* b, unsigned wb, std::size_t n, u8* out) { rowKernels().mix(a, b, wb, n, out); }

// acc[j] = rows[0][j] + ... + rows[count - 1][j] for n bytes.
void sumRows(const u8* const* rows, int count, std::size_t n, u16* acc)
{
    for (std::size_t j = 0; j < n; ++j)
        acc[j] = rows[0][j];
    for (int k = 1; k < count; ++k) {
        const u8* row = rows[k];
        for (std::size_t j = 0; j < n; ++j)
            acc[j] = u16(acc[j] + row[j]);
    }
}

// One thread, started on first use and kept for the run, that takes half of a pass:
// starting a thread per pass would cost a good part of a small blur. One caller at a
// time; a caller that finds it busy does all the work itself.
class Helper {
public:
    static Helper& shared()
    {
        static Helper helper;
        return helper;
    }

    // Runs `mine` here and `theirs` on the helper thread; false (and nothing run) when the
    // helper is busy or could not be started.
    bool runBeside(const std::function<void()>& theirs, const std::function<void()>& mine)
    {
        std::unique_lock caller(callerMutex_, std::try_to_lock);
        if (!caller || !started_)
            return false;
        {
            std::lock_guard lock(mutex_);
            task_ = &theirs;
        }
        wake_.notify_one();
        mine();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return task_ == nullptr; });
        return true;
    }

    ~Helper()
    {
        if (!started_)
            return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    Helper()
    {
        try {
            thread_ = std::thread([this] { serve(); });
            started_ = true;
        } catch (const std::system_error&) {
            started_ = false;
        }
    }

    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return task_ != nullptr || stopping_; });
            if (stopping_)
                return;
            lock.unlock();
            (*task_)();
            lock.lock();
            task_ = nullptr;
            done_.notify_one();
        }
    }

    std::mutex callerMutex_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void()>* task_ = nullptr;
    bool stopping_ = false;
    bool started_ = false;
    std::thread thread_;
};

// Runs body(begin, end) over [0, count): on big pictures half of it on the helper thread.
template <class Body>
void splitRows(int count, std::size_t bytesPerRow, const Body& body)
{
    const bool worthIt = count >= 64 && std::size_t(count) * bytesPerRow >= (std::size_t(1) << 20)
        && std::thread::hardware_concurrency() > 1;
    const int mid = count / 2;
    if (worthIt && Helper::shared().runBeside([&] { body(0, mid); }, [&] { body(mid, count); }))
        return;
    body(0, count);
}

// A row stride an odd number of cache lines past the row's bytes, so that rows read
// together do not compete for the same cache sets.
std::size_t scratchStride(std::size_t rowBytes) { return (rowBytes + 63) / 64 * 64 + 64 * 3; }

// The separable blur with the sampled kernel: rows into a scratch copy, then columns.
void blurSampled(const u8* src, std::size_t srcStride, int w, int h, double sigma, u8* dst, std::size_t dstStride)
{
    const std::vector<u16> half = halfKernel(sigma);
    const int r = int(half.size()) - 1;
    const std::size_t n = std::size_t(w) * 4;
    const std::size_t ts = scratchStride(n);
    // Kept between calls: the un-blur animation blurs a new frame every 10 ms, and fresh
    // pages would cost more than the blur.
    thread_local std::vector<u8> scratch;
    if (scratch.size() < ts * std::size_t(h))
        scratch.resize(ts * std::size_t(h));
    u8* tmp = scratch.data();

    splitRows(h, n, [&](int y0, int y1) {
        std::vector<u8> pad((std::size_t(w) + 2 * std::size_t(r)) * 4);
        std::vector<const u8*> up(std::size_t(r) + 1), down(std::size_t(r) + 1);
        for (int t = 1; t <= r; ++t) {
            up[std::size_t(t)] = pad.data() + 4 * (r - t);
            down[std::size_t(t)] = pad.data() + 4 * (r + t);
        }
        for (int y = y0; y < y1; ++y) {
            const u8* row = src + std::size_t(y) * srcStride;
            std::memcpy(pad.data() + 4 * r, row, n);
            for (int x = 0; x < r; ++x) {
                std::memcpy(pad.data() + 4 * x, row, 4);
                std::memcpy(pad.data() + 4 * (r + w + x), row + n - 4, 4);
            }
            convolveRow(up.data(), down.data(), pad.data() + 4 * r, half.data(), r, n, tmp + std::size_t(y) * ts);
        }
    });
    splitRows(h, n, [&](int y0, int y1) {
        std::vector<const u8*> up(std::size_t(r) + 1), down(std::size_t(r) + 1);
        for (int y = y0; y < y1; ++y) {
            for (int t = 1; t <= r; ++t) {
                up[std::size_t(t)] = tmp + std::size_t(std::max(y - t, 0)) * ts;
                down[std::size_t(t)] = tmp + std::size_t(std::min(y + t, h - 1)) * ts;
            }
            convolveRow(up.data(), down.data(), tmp + std::size_t(y) * ts, half.data(), r, n,
                        dst + std::size_t(y) * dstStride);
        }
    });
}

// Tightly packed pixels of a reduced copy, in a buffer that the calling thread keeps
// between calls (fresh pages would cost more than the work on them).
struct Plane {
    int w = 0, h = 0;
    u8* px = nullptr;
    Plane(int w_, int h_, std::vector<u8>& storage) : w(w_), h(h_)
    {
        const std::size_t bytes = std::size_t(w_) * std::size_t(h_) * 4;
        if (storage.size() < bytes)
            storage.resize(bytes);
        px = storage.data();
    }
    u8* row(int y) { return px + std::size_t(y) * std::size_t(w) * 4; }
    const u8* row(int y) const { return px + std::size_t(y) * std::size_t(w) * 4; }
};

// Sums of f neighbouring pixels of a row of 16-bit channel sums: each pixel's four sums
// travel as one 64-bit word, and no lane carries into the next (at most 16 x 16 x 255).
void sumBlocks(const u16* colSums, int w, int f, u16* out)
{
    const int blocks = (w + f - 1) / f;
    for (int bx = 0; bx < blocks; ++bx) {
        const int x0 = bx * f, x1 = std::min(w, x0 + f);
        std::uint64_t sum = 0;
        for (int x = x0; x < x1; ++x) {
            std::uint64_t px;
            std::memcpy(&px, colSums + std::size_t(x) * 4, 8);
            sum += px;
        }
        std::memcpy(out + std::size_t(bx) * 4, &sum, 8);
    }
}

// out[j] = (sums[j] * inv + 32768) / 65536 for n lanes: a division by a block's pixel count.
void scaleSums(const u16* sums, std::uint32_t inv, std::size_t n, u8* out)
{
    for (std::size_t j = 0; j < n; ++j)
        out[j] = u8(std::min<std::uint32_t>(255, (sums[j] * inv + 32768u) >> 16));
}

// The reduced copy covers the picture with a margin of `margin` pixels on every side
// (a multiple of f) filled by repeating the edge pixels, so that the blur of the reduced
// copy sees the same surroundings the full-size blur would.
struct Reduction {
    int f;
    int margin;
};

// Averages of f x f blocks of the picture with its margin; blocks cut short by the far
// edges average what they hold.
Plane reduce(const u8* src, std::size_t srcStride, int w, int h, Reduction r, std::vector<u8>& storage)
{
    const int f = r.f;
    const int wideW = w + 2 * r.margin, wideH = h + 2 * r.margin;
    Plane out((wideW + f - 1) / f, (wideH + f - 1) / f, storage);
    const std::size_t n = std::size_t(w) * 4;
    const int fullBlocks = wideW / f;
    splitRows(out.h, n * std::size_t(f), [&](int b0, int b1) {
        std::vector<u16> colSums(std::size_t(wideW) * 4), blockSums(std::size_t(out.w) * 4);
        const u8* rows[16];
        for (int by = b0; by < b1; ++by) {
            const int y0 = by * f, y1 = std::min(wideH, y0 + f);
            for (int y = y0; y < y1; ++y)
                rows[y - y0] = src + std::size_t(std::clamp(y - r.margin, 0, h - 1)) * srcStride;
            u16* inside = colSums.data() + std::size_t(r.margin) * 4;
            sumRows(rows, y1 - y0, n, inside);
            for (int x = 0; x < r.margin; ++x) {
                std::memcpy(colSums.data() + std::size_t(x) * 4, inside, 8);
                std::memcpy(inside + (std::size_t(w) + std::size_t(x)) * 4, inside + n - 4, 8);
            }
            sumBlocks(colSums.data(), wideW, f, blockSums.data());
            u8* d = out.row(by);
            // A block's sum times the inverse of its count stays below 255 x 65536.
            const std::uint32_t count = std::uint32_t(f * (y1 - y0));
            scaleSums(blockSums.data(), (65536u + count / 2) / count, std::size_t(fullBlocks) * 4, d);
            if (fullBlocks < out.w) {
                const std::uint64_t last = std::uint64_t(wideW - fullBlocks * f) * std::uint64_t(y1 - y0);
                for (int c = 0; c < 4; ++c) {
                    const std::size_t i = std::size_t(fullBlocks) * 4 + std::size_t(c);
                    d[i] = u8((blockSums[i] + last / 2) / last);
                }
            }
        }
    });
    return out;
}

// Where pixel i of the picture with its margin falls between the reduced pixels (block k
// covers [k f, (k + 1) f)): the reduced pixel on its left (or above) and the weight in
// 1/256ths of the next one. The position (i + 0.5) / f - 0.5 is exact in steps of 1 / (2 f).
struct Sample {
    int first;
    unsigned weight;
};
Sample sampleAt(int i, int f)
{
    const int twice = 2 * i + 1 - f;
    const int first = twice >= 0 ? twice / (2 * f) : -((-twice + 2 * f - 1) / (2 * f));
    const int rest = twice - first * 2 * f;
    return {first, unsigned(rest * 128 / f)};
}

// Bilinear enlargement of the reduced copy back onto the w x h picture, its margin cut off.
void enlarge(const Plane& small, Reduction r, int w, int h, u8* dst, std::size_t dstStride)
{
    const int f = r.f;
    const std::size_t n = std::size_t(w) * 4;
    // Each reduced row is widened once into a full row; output rows mix two such rows.
    // Output pixels k f + p (one phase p) all mix the same two neighbours with the same
    // weight, so a phase is one vector mix over the reduced row, then spread out. The
    // margin (at least one block) keeps every neighbour inside the reduced row.
    auto widen = [&](int sy, std::vector<u8>& phase, u8* out) {
        const u8* row = small.row(std::clamp(sy, 0, small.h - 1));
        for (int p = 0; p < f && p < w; ++p) {
            const Sample s = sampleAt(r.margin + p, f);
            const int count = (w - p + f - 1) / f;
            mixRows(row + std::size_t(s.first) * 4, row + std::size_t(s.first + 1) * 4, s.weight,
                    std::size_t(count) * 4, phase.data());
            for (int k = 0; k < count; ++k)
                std::memcpy(out + (std::size_t(k) * std::size_t(f) + std::size_t(p)) * 4, phase.data() + std::size_t(k) * 4, 4);
        }
    };
    splitRows(h, n, [&](int y0, int y1) {
        std::vector<u8> phase(std::size_t(small.w) * 4);
        std::vector<u8> rows[2] = {std::vector<u8>(n), std::vector<u8>(n)};
        int held[2] = {-1, -1};
        // Rows are asked for in rising order, two at a time: the lower one held makes room.
        auto widened = [&](int sy) -> const u8* {
            sy = std::clamp(sy, 0, small.h - 1);
            for (int k = 0; k < 2; ++k)
                if (held[k] == sy)
                    return rows[k].data();
            const int k = held[0] <= held[1] ? 0 : 1;
            widen(sy, phase, rows[k].data());
            held[k] = sy;
            return rows[k].data();
        };
        for (int y = y0; y < y1; ++y) {
            const Sample s = sampleAt(r.margin + y, f);
            const u8* a = widened(s.first);
            const u8* b = widened(s.first + 1);
            mixRows(a, b, s.weight, n, dst + std::size_t(y) * dstStride);
        }
    });
}

} // namespace

int gaussianBlurReduction(double sigma)
{
    // The reduced copy keeps sigma between 1.5 and 4 of its pixels (more past 32), which
    // measures above 43 dB against the full-size blur on photographs. Block sums of 16 x 16
    // pixels still fit the 16-bit lanes.
    if (sigma < 1.5)
        return 1;
    int f = 2;
    while (f < 16 && sigma >= 2.0 * f)
        f *= 2;
    return f;
}

void gaussianBlurPixels(const std::uint8_t* src, std::size_t srcStride, int w, int h, double sigma, std::uint8_t* dst,
                        std::size_t dstStride)
{
    if (w <= 0 || h <= 0)
        return;
    if (!(sigma >= 0.5)) {
        for (int y = 0; y < h; ++y)
            std::memcpy(dst + std::size_t(y) * dstStride, src + std::size_t(y) * srcStride, std::size_t(w) * 4);
        return;
    }
    const int f = gaussianBlurReduction(sigma);
    if (f == 1) {
        blurSampled(src, srcStride, w, h, sigma, dst, dstStride);
        return;
    }
    // The block average and the bilinear enlargement blur by themselves (variances about
    // f^2 / 12 and f^2 / 6 pixels); the blur of the reduced copy adds the rest.
    const Reduction reduction{f, f * int(std::ceil(3 * sigma / f))};
    thread_local std::vector<u8> reducedStorage, blurredStorage;
    Plane small = reduce(src, srcStride, w, h, reduction, reducedStorage);
    const double rest = std::sqrt(std::max(0.0, sigma * sigma - f * f / 4.0)) / f;
    if (rest >= 0.3) {
        Plane blurred(small.w, small.h, blurredStorage);
        blurSampled(small.px, std::size_t(small.w) * 4, small.w, small.h, rest, blurred.px, std::size_t(small.w) * 4);
        small = blurred;
    }
    enlarge(small, reduction, w, h, dst, dstStride);
}

} // namespace qm
