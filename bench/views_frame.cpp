// Frame time of a phone-sized window (390 x 844 points at scale 2) holding 200 cards
// (rounded picture, two lines of text, soft shadow) in a list that scrolls a little
// every frame, so every frame is a full redraw of whatever is on screen.

#include "bench/support/FrameBench.h"
#include "platform/foundation/RunLoop.h"
#include "platform/layers/TextLayer.h"
#include "platform/views/Window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace qm;

// A View built on a TextLayer showing white, medium-weight 12-point text in at most two lines. The
// static_cast relies on the TextLayer handed to the View constructor.
class TextView : public View {
public:
    explicit TextView(const std::string& text) : View(std::make_shared<TextLayer>())
    {
        auto& t = static_cast<TextLayer&>(layer());
        TextAttributes a;
        a.font = Font::system(12, Font::Weight::Medium);
        a.maxLines = 2;
        t.setAttributes(a);
        t.setText(text);
        t.setForegroundColor(Color::white());
    }
};

// Builds the 200-card scene once. content clips its cards, and its bounds are what the scrolling
// benchmark moves.
struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{390, 844}, 2);
    std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 0, 390, 844});

    Scene()
    {
        window->addSubview(content);
        content->setClipsToBounds(true);
        std::vector<Picture> pictures;
        for (int i = 0; i < 8; ++i)
            pictures.push_back(bench::cardPicture(i));
        // Running heights of the two columns. Each card goes into the shorter column, and ties go
        // left. Trace: card 0 (h 200) goes left at y 12, so y[0] becomes 220. Card 1 (h 237) goes
        // right at y 12, so y[1] becomes 257. Card 2 (h 274) goes left at y 220.
        double y[2] = {12, 12};
        for (int i = 0; i < 200; ++i) {
            int col = y[0] <= y[1] ? 0 : 1;
            double h = 200 + (i * 37) % 90;
            // The columns sit at x 12 and 199: each is 179 wide with an 8-point gap, and cards in
            // a column are also 8 apart vertically.
            auto card = std::make_shared<View>(Rect{12 + col * 187.0, y[col], 179, h});
            card->setBackgroundColor(Color::rgb(0.12, 0.12, 0.14));
            card->layer().setCornerRadius(8);
            card->layer().setContinuousCorners(true);
            card->layer().setShadowOpacity(0.4);
            card->layer().setShadowRadius(8);
            card->layer().setShadowOffset({0, 4});
            // The picture is inset 8 points and ends 62 points above the card's bottom, which
            // leaves room for the 34-point label starting at h - 48.
            auto image = std::make_shared<View>(Rect{8, 8, 163, h - 62});
            // Eight pictures are drawn once and shared round-robin across the 200 cards.
            image->layer().setContents(pictures[size_t(i) % pictures.size()]);
            image->layer().setContentMode(ContentMode::AspectFill);
            image->layer().setCornerRadius(6);
            image->layer().setContinuousCorners(true);
            image->setClipsToBounds(true);
            card->addSubview(image);
            auto label = std::make_shared<TextView>("A lighthouse at dusk, oil painting #" + std::to_string(i));
            label->setFrame({11, h - 48, 157, 34});
            card->addSubview(label);
            content->addSubview(card);
            y[col] += h + 8;
        }
    }
};

void BM_ScrollingFrame(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<SteadyClock>());
    Scene scene;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    std::vector<double> ms;
    double offset = 0;
    for (auto _ : state) {
        // Scrolls 7 points per frame by moving the bounds origin, and wraps back to 0 at 4000.
        offset = std::fmod(offset + 7, 4000);
        scene.content->setBounds({0, offset, 390, 844});
        // Only drawFrame is timed; the bounds change before it is not.
        auto t0 = std::chrono::steady_clock::now();
        bench::drawFrame(*scene.window, target, 2);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    bench::reportFrameTimes(state, ms);
    // Total layers drawn divided by the number of frames; max(1, …) avoids dividing by zero when
    // no frame ran. The shadow blur count is reported as a total, not per frame.
    state.counters["layers_drawn_per_frame"] = double(scene.window->renderer().stats().layersDrawn) / double(std::max<size_t>(1, ms.size()));
    state.counters["shadow_blurs"] = double(scene.window->renderer().stats().shadowsBlurred);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_ScrollingFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// The same scene standing still: nothing changed, so nothing is drawn.
void BM_IdleTurn(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<SteadyClock>());
    Scene scene;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    uint64_t drawn = 0;
    for (auto _ : state) {
        scene.window->prepareFrame();
        // Renders only when prepareFrame left something to draw, and frames_drawn counts those
        // renders.
        if (scene.window->needsRender()) {
            cairo_t* cr = cairo_create(target);
            cairo_scale(cr, 2, 2);
            scene.window->render(cr);
            cairo_destroy(cr);
            drawn++;
        }
    }
    state.counters["frames_drawn"] = double(drawn);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_IdleTurn)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace
