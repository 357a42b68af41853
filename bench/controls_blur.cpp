// A phone-sized window (390 x 844 at scale 2) with a keyboard-bar-sized blur pane
// (390 x 100) over a gradient: a frame whose backdrop changes (blur recomputed) against
// one whose backdrop is unchanged (blur reused); and typing into a text view.

#include "platform/views/BlurView.h"
#include "platform/views/TextView.h"
#include "platform/views/Window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

using namespace qm;

struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{390, 844}, 2);
    // The backdrop spans y 600 to 844, so it lies under the whole blur pane, which spans y 700 to
    // 800.
    std::shared_ptr<View> backdrop = std::make_shared<View>(Rect{0, 600, 390, 244});
    std::shared_ptr<BlurView> blur = std::make_shared<BlurView>(BlurStyle::Regular, Rect{0, 700, 390, 100});
    // The surface is 780 x 1688 pixels, the 390 x 844 window at scale 2. It is created once and
    // reused by every frame.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    Scene()
    {
        window->setBackgroundColor(Color::rgb(0.1, 0.2, 0.4));
        window->addSubview(backdrop);
        window->addSubview(blur);
        window->prepareFrame();
    }
    ~Scene() { cairo_surface_destroy(surface); }
    void frame()
    {
        cairo_t* cr = cairo_create(surface);
        // Scale 2 maps the window's points onto the surface's pixels, so the 390-point width fills
        // 780 pixels.
        cairo_scale(cr, 2, 2);
        window->render(cr);
        cairo_destroy(cr);
    }
};

void BM_BlurFrameBackdropChanging(benchmark::State& state)
{
    Scene s;
    int i = 0;
    for (auto _ : state) {
        // The red part steps through 100 values, 0.00 to 0.99, so each frame's backdrop differs
        // from the frame before.
        s.backdrop->setBackgroundColor(Color::rgb((i++ % 100) / 100.0, 0.5, 0.3));
        s.frame();
    }
}
BENCHMARK(BM_BlurFrameBackdropChanging)->Unit(benchmark::kMillisecond);

void BM_BlurFrameBackdropStill(benchmark::State& state)
{
    Scene s;
    // The colour is set once, before the loop, so every timed frame sees the same backdrop.
    s.backdrop->setBackgroundColor(Color::rgb(0.8, 0.5, 0.3));
    for (auto _ : state)
        s.frame();
}
BENCHMARK(BM_BlurFrameBackdropStill)->Unit(benchmark::kMillisecond);

void BM_TypeIntoTextView(benchmark::State& state)
{
    auto window = std::make_shared<Window>(Size{390, 844}, 2);
    auto view = std::make_shared<TextView>(Rect{20, 100, 350, 200});
    window->addSubview(view);
    view->becomeFirstResponder();
    for (auto _ : state) {
        // The text is cleared once it passes 2000 characters. With the 5-character insert it never
        // exceeds 2005, so the cost of each insert does not grow with the iteration count. The
        // clear itself is inside the timed loop.
        if (view->text().size() > 2000)
            view->setText("");
        view->insertText("word ");
    }
}
BENCHMARK(BM_TypeIntoTextView)->Unit(benchmark::kMicrosecond);

} // namespace
