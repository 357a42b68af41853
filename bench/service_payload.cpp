// Cost of preparing one generation request before it goes on the wire: the payload, its
// HS256 token and the "data" part, and for a picture request also fitting the input
// picture into 512 x 512 and encoding it as JPEG.

#include "platform/graphics/PictureOperations.h"
#include "service/DiscoverValue.h"
#include "service/StableDiffusion.h"

#include <benchmark/benchmark.h>

namespace {

// The same fixed key signs the tokens in both benchmarks below.
const std::string kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

void BM_TextRequest(benchmark::State& state)
{
    qm::DiscoverValue::Value value;
    value.setPrompt("a lighthouse on a cliff at dusk");
    value.isQuick = false;
    for (auto _ : state) {
        // Fixed arguments make every iteration build the same payload.
        qm::InfoDictionary payload = value.payload(1700000000.5, 1234);
        std::string token = qm::StableDiffusion::makeToken(payload, kKey);
        auto data = payload.indented();
        benchmark::DoNotOptimize(token);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_TextRequest);

void BM_PictureRequest(benchmark::State& state)
{
    qm::DiscoverValue::Value value;
    value.setPrompt("the same scene in winter");
    value.isQuick = false;
    value.imageInput = qm::Picture::draw(qm::Size{1024, 768}, 1, [](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 1024, 768);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.1, 0.2, 0.8);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.7, 0.2);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
    for (auto _ : state) {
        qm::InfoDictionary payload = value.payload(1700000000.5, 1234);
        // The payload must carry "strength"; it is replaced by one minus itself, so 0.3 becomes
        // 0.7.
        payload.setReal("strength", 1 - *payload.real("strength"));
        // The 1024 x 768 input is fitted to a size for 512 x 512, then resized and encoded at JPEG
        // quality 100.
        qm::Size size = qm::StableDiffusion::fittedSize(value.imageInput->size());
        qm::Picture scaled = qm::PartialConvolution::shared().resizeImage(*value.imageInput, size.width, size.height);
        auto jpeg = scaled.jpegData(100);
        // Width and height are set to the fitted size before the token is made, so the token
        // covers the final payload.
        payload.setReal("width", size.width);
        payload.setReal("height", size.height);
        std::string token = qm::StableDiffusion::makeToken(payload, kKey);
        auto data = payload.indented();
        benchmark::DoNotOptimize(jpeg);
        benchmark::DoNotOptimize(token);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_PictureRequest)->Unit(benchmark::kMillisecond);

} // namespace
