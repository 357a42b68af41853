#pragma once
// What the result screen benchmarks share: a model on a throw-away history, the system
// services' fakes, a 390 x 844 window at scale 2 with a navigation stack, and the result
// screen built as the app builds it.

#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Artwork.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Storyboard.h"
#include "platform/views/Window.h"
#include "platform/window/SystemServices.h"
#include "results/flow/OpenSingleResult.h"
#include "results/rating/UX.h"
#include "service/StableDiffusion.h"

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace qm::bench {

// A picture with detail everywhere (so no blur shortcut applies), `side` points square.
inline Picture busyPicture(double side, double scale = 1)
{
    return Picture::draw({side, side}, scale, [side](cairo_t* cr) {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < 400; ++i) {
            cairo_set_source_rgb(cr, unit(random), unit(random), unit(random));
            cairo_rectangle(cr, unit(random) * side, unit(random) * side, side / 8 * unit(random), side / 8 * unit(random));
            cairo_fill(cr);
        }
    });
}

// Resident memory of this process in bytes.
inline double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

class ResultScene {
public:
    explicit ResultScene(std::shared_ptr<Clock> clock)
    {
        RunLoop::main().reset(std::move(clock));
        SystemServices::shared().installFakes();
        model.discover->historyInfo.assign(store.loadHistory());
        auto root = std::make_shared<ViewController>();
        nav = std::make_shared<NavigationController>(root);
        window.setRootViewController(nav);
        window.prepareFrame();
    }
    ~ResultScene()
    {
        window.setRootViewController(nullptr);
        cairo_surface_destroy(target);
        SystemServices::shared().reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    ViewerContext context() { return {model, SystemServices::shared(), ux, folder / "app"}; }
    std::shared_ptr<OpenSingleResult> makeResult(StableDiffusion& client)
    {
        return std::make_shared<OpenSingleResult>(context(), client, store, Artwork::shared());
    }
    // Draws the window as a frame does.
    void drawFrame()
    {
        window.prepareFrame();
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, window.scale(), window.scale());
        window.render(cr);
        cairo_destroy(cr);
    }

    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("quillmere-bench-" + std::to_string(getpid()));
    UserDefaults defaults{folder / "defaults.json"};
    HistoryStore store{folder / "ArtImages", defaults};
    Model model{Catalogue(), store};
    UX ux{defaults, SystemServices::shared(), std::nullopt, std::nullopt};
    Window window{Size{390, 844}, 2};
    std::shared_ptr<NavigationController> nav;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
};

} // namespace qm::bench
