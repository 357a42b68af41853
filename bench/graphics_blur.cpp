// blurImage on a 2048 x 2048 photo-like picture at every radius the un-blur animation
// uses, beside OpenCV's GaussianBlur with the same sigma and the same edge rule on the same
// pixels in the same run: the baseline the blur is measured against.
#include "platform/graphics/PictureOperations.h"
#include "tests/support/PhotoFixture.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kSide = 2048;

const qm::Picture& photo()
{
    static const qm::Picture picture = qm::test::photoLikePicture(kSide, kSide);
    return picture;
}

void BM_BlurImage(benchmark::State& state)
{
    const qm::Picture& pic = photo();
    const double radius = double(state.range(0));
    for (auto _ : state) {
        auto out = qm::blurImage(pic, radius);
        benchmark::DoNotOptimize(out);
    }
}

void BM_OpenCvGaussianBlur(benchmark::State& state)
{
    cairo_surface_t* s = photo().bitmap();
    cv::Mat src(kSide, kSide, CV_8UC4, cairo_image_surface_get_data(s), size_t(cairo_image_surface_get_stride(s)));
    const double sigma = double(state.range(0));
    for (auto _ : state) {
        cv::Mat out;
        cv::GaussianBlur(src, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}

// Every whole radius from 0 (or 1: OpenCV needs a positive sigma) to 30.
void radii(benchmark::internal::Benchmark* b, int from)
{
    b->DenseRange(from, 30)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_BlurImage)->Apply([](benchmark::internal::Benchmark* b) { radii(b, 0); });
BENCHMARK(BM_OpenCvGaussianBlur)->Apply([](benchmark::internal::Benchmark* b) { radii(b, 1); });
