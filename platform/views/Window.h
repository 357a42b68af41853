#pragma once
// The top of a view tree: a view that is its own window, with a screen scale, a root
// controller, the touch dispatcher and the per-frame work (layout, first drawing,
// rendering only when something changed).

#include "platform/layers/Renderer.h"
#include "platform/views/TouchDispatcher.h"
#include "platform/views/View.h"

#include <cstdint>
#include <memory>

namespace qm {

class ViewController;

class Window : public View {
public:
    explicit Window(Size size = {390, 844}, double scale = 2);
    ~Window() override;

    double scale() const { return scale_; }
    void setScale(double scale);
    Size size() const { return bounds().size; }
    void setSize(Size size);

    // Its view fills the window.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    ViewController* rootViewController() const { return root_.get(); }

    TouchDispatcher& touchDispatcher() { return dispatcher_; }

    // The strips along the window's edges that bars and rounded corners cover.
    EdgeInsets windowSafeAreaInsets() const { return safeArea_; }
    void setSafeAreaInsets(EdgeInsets insets);

    // The view that takes keyboard input now (set by the view itself); weak.
    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
    void setFirstResponder(std::weak_ptr<View> view) { firstResponder_ = std::move(view); }
    // Offers a shortcut to what the window shows, front to back: a view's subviews before
    // the view, a screen's root view before its controller. Hidden and transparent
    // branches are skipped. Answers whether someone took it.
    bool dispatchKeyCommand(const KeyChord& chord);

    // Lays out what needs it and runs first drawings, until nothing more changes.
    void prepareFrame();
    // Whether a render would show something new: a change since the last render that the
    // window shows (or showed then), or a moving animation where the window shows it.
    bool needsRender() const;
    // When nothing new would show, takes the changes since the last render as seen, so
    // the next look starts from here.
    void skipUnseenChanges();
    // Whether an animation is moving something inside the window now (animations of
    // views off-screen, hidden or clipped away do not count).
    bool visibleAnimationMoving() const;
    // Draws the whole window into `cr` (whose matrix maps window points to pixels when
    // scaled by `scale()`), clearing it to black first. Counts the frame.
    void render(cairo_t* cr);
    uint64_t framesRendered() const { return frames_; }
    // A new ARGB32 surface of the window at its scale; the caller owns it.
    cairo_surface_t* snapshot();
    Renderer& renderer() { return renderer_; }

    void layoutSubviews() override;

private:
    double scale_;
    EdgeInsets safeArea_;
    std::shared_ptr<ViewController> root_;
    std::weak_ptr<View> firstResponder_;
    TouchDispatcher dispatcher_;
    Renderer renderer_;
    uint64_t frames_ = 0;
    uint64_t renderedVersion_ = 0;
    uint64_t renderedChanges_ = 0; // Layer::changeStamp() at the last render
    uint64_t renderedFrame_ = 0;   // its Renderer::frameStamp()
    bool renderedMoving_ = false;
};

} // namespace qm
