#pragma once
// The window's start: the app is always dark, the service is asked for again, the history
// is assigned once more (saved and announced), and the prompt screen replaces the loading
// screen inside a navigation stack.

#include <memory>

namespace qm {

class Window;

class SceneDelegate {
public:
    // The scene's window (the window host owns it); weak.
    Window* window = nullptr;

    // Before start-up: the loading screen shows while the rest runs.
    void sceneWillAppear(Window& sceneWindow);
    // The scene start proper, after the application's launch sequence.
    void sceneWillConnect();
};

} // namespace qm
