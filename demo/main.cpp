// quillmere-demo: the component gallery (or, with --scene, a few animated layers, a
// draggable card and a spring), on the desktop window or headless under the automation driver.

#include "demo/DemoScene.h"
#include "demo/gallery/GalleryController.h"
#include "platform/automation/AutomationDriver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/TextInputRouting.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SdlWindowHost.h"

#include <cstring>
#include <iostream>
#include <memory>

// Parses the four flags, rejecting anything else with a usage line and exit code 2, then takes the
// main run loop, switching it to a virtual clock starting at 0 when asked. It opens either a
// headless host or an SDL window; if the window cannot be made, it returns 1 with the creation
// error. It then installs the gallery, or with --scene the demo scene, as root controller and
// routes text input to that host. Under --automation a driver reads commands from standard input,
// answers on standard output and stops the loop on quit. After the loop returns, the driver is
// destroyed before the host it refers to.
int main(int argc, char** argv)
{
    bool automation = false, headless = false, virtualClock = false, scene = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--automation"))
            automation = true;
        else if (!std::strcmp(argv[i], "--headless"))
            headless = true;
        else if (!std::strcmp(argv[i], "--virtual-clock"))
            virtualClock = true;
        else if (!std::strcmp(argv[i], "--scene"))
            scene = true;
        else {
            std::cerr << "usage: quillmere-demo [--automation] [--headless] [--virtual-clock] [--scene]\n";
            return 2;
        }
    }
    auto& loop = qm::RunLoop::main();
    if (virtualClock)
        loop.reset(std::make_shared<qm::VirtualClock>(0.0));

    std::unique_ptr<qm::WindowHost> host;
    if (headless) {
        host = std::make_unique<qm::HeadlessWindowHost>();
    } else {
        auto sdl = qm::SdlWindowHost::create("Quillmere demo");
        if (!sdl) {
            std::cerr << "quillmere-demo: " << sdl.error().message << " (try --headless)\n";
            return 1;
        }
        host = std::move(*sdl);
    }
    // The component gallery is the first screen; --scene shows the small layer scene instead.
    if (scene)
        host->window().setRootViewController(std::make_shared<qm::demo::DemoController>());
    else
        host->window().setRootViewController(std::make_shared<qm::demo::GalleryController>());
    qm::installTextInputRouting(*host);

    std::unique_ptr<qm::AutomationDriver> driver;
    if (automation) {
        driver = std::make_unique<qm::AutomationDriver>(*host, std::cout);
        driver->onQuit = [&loop] { loop.stop(); };
        driver->startReading(std::cin);
    }
    loop.run();
    driver.reset();
    host.reset();
    return 0;
}
