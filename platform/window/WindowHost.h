#pragma once
// A window on a back end (SDL or none): owns the view tree's Window, does the frame work
// on the main run loop (layout, first drawings, rendering when something changed) and
// turns pointer input into touches. The automation driver talks to this interface.

#include "platform/views/Window.h"

#include <functional>
#include <optional>
#include <string>

namespace qm {

// Posted when the app becomes active again after losing focus.
inline constexpr const char* kAppDidBecomeActive = "app.didBecomeActive";

class WindowHost {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static constexpr uint64_t kPointerTouchId = 1;

    WindowHost(Size size, double scale);
    virtual ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    Window& window() { return *window_; }
    const std::shared_ptr<Window>& windowRef() const { return window_; }
    virtual bool isHeadless() const = 0;

    // The left button as one finger; holding still for 0.5 s is a long press, handled by
    // the recognisers on the virtual or real clock alike.
    void pointerDown(Point p);
    void pointerMove(Point p);
    void pointerUp(Point p);
    // Real touches (touch screens, two-finger pads).
    void touchDown(uint64_t id, Point p) { window_->touchDispatcher().began({{id, p}}); }
    void touchMove(uint64_t id, Point p) { window_->touchDispatcher().moved({{id, p}}); }
    void touchUp(uint64_t id, Point p) { window_->touchDispatcher().ended({{id, p}}); }
    // Ctrl + wheel: a short two-finger pinch about `at` by `factor`.
    void pinchAt(Point at, double factor);

    // Keyboard and text go to whoever listens (the text-input layer); answers false when
    // nothing does.
    std::function<bool(const std::string& text)> onTextInput;
    std::function<bool(const std::string& key)> onKey;
    // An input method's composition in progress (empty when it ends).
    std::function<bool(const std::string& text)> onTextEditing;
    // A file or a piece of text dragged from the desktop and dropped on the window;
    // answers whether the app took it.
    std::function<bool(const std::string& path)> onDropFile;
    std::function<bool(const std::string& text)> onDropText;
    // The wheel over a point (scroll views pick it up).
    std::function<void(Point at, double dx, double dy)> onScroll;
    // Focus came back after it was lost.
    std::function<void()> onBecomeActive;
    void focusChanged(bool focused);

    // Draws now if anything changed; answers whether a frame was drawn.
    bool drawIfNeeded();
    uint64_t framesDrawn() const { return window_->framesRendered(); }
    // Writes the window's current picture as PNG.
    bool writeScreenshot(const std::string& path);

protected:
    // Shows a rendered frame (the SDL back end copies it to the screen).
    virtual void present(cairo_surface_t* frame) { (void)frame; }
    // Whether frames are drawn by the loop (on screen) or only on demand (headless).
    virtual bool drawsContinuously() const = 0;
    // Called each loop turn before the frame work: the back end reads its events.
    virtual void pumpEvents() {}
    cairo_surface_t* surface();

private:
    std::optional<double> onTurn();
    std::shared_ptr<Window> window_;
    uint64_t observer_ = 0;
    cairo_surface_t* surface_ = nullptr;
    bool lostFocus_ = false;
    uint64_t nextPinchId_ = 1000;
};

} // namespace qm
