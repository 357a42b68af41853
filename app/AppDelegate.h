#pragma once
// The application's start-up: marks the launch, starts finding the image service (the
// embedded one when none is configured) and creates the shared model with its history.

#include <memory>

namespace qm {

class Window;

class AppDelegate {
public:
    // Stays empty: the scene delegate owns the window.
    std::shared_ptr<Window> window;

    // The launch sequence; always answers true (nothing in it can fail the launch).
    bool didFinishLaunching();
};

} // namespace qm
