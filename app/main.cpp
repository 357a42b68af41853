// quillmere: the app. A phone-shaped window on the desktop, or headless under the
// automation driver (--headless --automation --virtual-clock) for scripts and tests.

#include "app/AppDelegate.h"
#include "app/DesktopDrop.h"
#include "app/SceneDelegate.h"
#include "app/Screens.h"
#include "platform/automation/AutomationDriver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/views/TextInputRouting.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SdlWindowHost.h"
#include "service/LocalService.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>

namespace {

struct Options {
    bool automation = false;
    bool headless = false;
    bool virtualClock = false;
    double scale = 0; // 0: the `scale` setting, else the display's (2 headless)
    // The default window is 390 by 844; --size replaces it.
    qm::Size size{390, 844};
};

// Window sizes from the smallest phone to a tablet; anything else is a typing error.
bool parseSize(std::string_view text, qm::Size& size)
{
    // Splits at the first 'x', and both sides must parse completely: "390x844" passes, while
    // "390x844x2", " 390x844" and "390X844" fail.
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    int width = 0, height = 0;
    auto [wEnd, wErr] = std::from_chars(text.data(), text.data() + x, width);
    auto [hEnd, hErr] = std::from_chars(text.data() + x + 1, text.data() + text.size(), height);
    if (wErr != std::errc() || hErr != std::errc() || wEnd != text.data() + x || hEnd != text.data() + text.size())
        return false;
    // The bounds are inclusive: 320x480 and 1366x1366 are accepted, 319x480 is not.
    if (width < 320 || width > 1366 || height < 480 || height > 1366)
        return false;
    size = {double(width), double(height)};
    return true;
}

bool parseScale(std::string_view text, double& scale)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // The whole text must be one number from 1 to 4 inclusive: "2.5" passes, "0.5" and "2x" fail.
    return ec == std::errc() && end == text.data() + text.size() && scale >= 1 && scale <= 4;
}

bool parse(int argc, char** argv, Options& options)
{
    // An unknown argument, or --scale or --size with a missing or invalid value, fails the whole
    // parse; a valid value also consumes the next argument.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--automation")
            options.automation = true;
        else if (arg == "--headless")
            options.headless = true;
        else if (arg == "--virtual-clock")
            options.virtualClock = true;
        else if (arg == "--scale" && i + 1 < argc && parseScale(argv[i + 1], options.scale))
            ++i;
        else if (arg == "--size" && i + 1 < argc && parseSize(argv[i + 1], options.size))
            ++i;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: quillmere [--headless] [--automation] [--virtual-clock] [--scale 1..4] [--size WxH]\n";
        // Exit code 2 means a usage error; 1 means the window could not be created.
        return 2;
    }
    auto& loop = qm::RunLoop::main();
    // With --virtual-clock the run loop is reset onto a VirtualClock started at 0.0, before any
    // work is queued on it.
    if (options.virtualClock)
        loop.reset(std::make_shared<qm::VirtualClock>(0.0));

    double scale = options.scale;
    // Scale comes from --scale first, then a stored scale from 1 to 4, else stays 0; a headless
    // host then uses 2, and the window host receives 0.
    if (scale <= 0) {
        auto settings = qm::Settings::load();
        if (settings && settings->scale() && *settings->scale() >= 1 && *settings->scale() <= 4)
            scale = *settings->scale();
    }
    std::unique_ptr<qm::WindowHost> host;
    if (options.headless) {
        host = std::make_unique<qm::HeadlessWindowHost>(options.size, scale > 0 ? scale : 2);
    } else {
        auto sdl = qm::SdlWindowHost::create("Quillmere", options.size, scale);
        if (!sdl) {
            std::cerr << "quillmere: " << sdl.error().message << " (try --headless)\n";
            return 1;
        }
        host = std::move(*sdl);
    }

    // The factories must be registered before sceneWillAppear instantiates the loading screen.
    qm::screens::registerScreens();
    qm::AppDelegate app;
    qm::SceneDelegate scene;
    scene.sceneWillAppear(host->window());
    qm::installTextInputRouting(*host);
    // Held in a local for the whole run, because the host's drop callbacks point into it.
    const auto desktopDrop = qm::DesktopDrop::install(*host);

    std::unique_ptr<qm::AutomationDriver> driver;
    if (options.automation) {
        driver = std::make_unique<qm::AutomationDriver>(*host, std::cout);
        // A quit command stops the loop, which ends run() and starts the teardown below.
        driver->onQuit = [&loop] { loop.stop(); };
    }
    // The loading screen is on screen before the rest of start-up runs.
    if (!options.headless)
        host->drawIfNeeded();
    // The launch sequence and the scene start run on a later loop turn, after the loading screen
    // has been drawn.
    loop.async([&app, &scene] {
        app.didFinishLaunching();
        scene.sceneWillConnect();
    });
    // Commands are read only once start-up has been queued, so a script's first command
    // sees the app started.
    if (driver)
        driver->startReading(std::cin);
    loop.run();
    // The driver goes first because it refers to the host, then the host, then the local service
    // that the embedded-service start may have launched.
    driver.reset();
    host.reset();
    qm::LocalService::stop();
    return 0;
}
