// The styled views' costs: blurring and trimming a shown picture, and drawing a frame of
// masked gradient text over a stroked gradient box (the prompt display's look).

#include "platform/graphics/Picture.h"
#include "platform/views/Window.h"
#include "ui/styled/BoxGradient.h"
#include "ui/styled/TextGradient.h"
#include "ui/styled/UIImageViewBlur.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

namespace {

qm::Picture noise(int side)
{
    return qm::Picture::draw({double(side), double(side)}, 1, [side](cairo_t* cr) {
        for (int y = 0; y < side; y += 16)
            for (int x = 0; x < side; x += 16) {
                cairo_set_source_rgb(cr, (x % 48) / 48.0, (y % 64) / 64.0, ((x + y) % 80) / 80.0);
                cairo_rectangle(cr, x, y, 16, 16);
                cairo_fill(cr);
            }
    });
}

void BM_BlurTrimRound(benchmark::State& state)
{
    qm::Picture picture = noise(int(state.range(0)));
    for (auto _ : state) {
        auto out = qm::UIImageViewBlur::blurred(picture, 8);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_BlurTrimRound)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_GradientTextFrame(benchmark::State& state)
{
    auto window = std::make_shared<qm::Window>(qm::Size{390, 200}, 3);
    auto box = std::make_shared<qm::BoxGradient>(qm::Rect{16, 16, 358, 120});
    box->setIsStroke(true);
    window->addSubview(box);
    auto text = std::make_shared<qm::TextGradient>(qm::Rect{12, 12, 334, 96});
    text->setNumberOfLines(0);
    text->setFont(qm::Font::system(20));
    text->setText("a lighthouse on a cliff at dusk, oil painting, warm light, dramatic clouds");
    box->addSubview(text);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 390 * 3, 200 * 3);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 3, 3);
    int turn = 0;
    for (auto _ : state) {
        // A new colour each frame, as the screens change it, so nothing is cached away.
        text->setFirstColor(qm::Color::rgb((turn++ % 10) / 10.0, 0.4, 1));
        window->prepareFrame();
        window->render(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}
BENCHMARK(BM_GradientTextFrame)->Unit(benchmark::kMillisecond);

} // namespace
