/*
 * Hosts the view tree's Window on a back end. The constructor registers onTurn with the main run
 * loop. Each turn reads the back end's events and prepares the frame. It draws when the back end
 * draws continuously, and answers a time one frame ahead while any layer animation moves. Drawing
 * renders into a cached ARGB32 surface sized in pixels and passes it to present. Pointer, touch
 * and pinch input become touch phases on the window's dispatcher. Losing focus cancels touches,
 * and the next regain posts kAppDidBecomeActive.
 */
#include "platform/window/WindowHost.h"

#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/ScrollView.h"

#include <cairo.h>

#include <cmath>

namespace qm {

WindowHost::WindowHost(Size size, double scale) : window_(std::make_shared<Window>(size, scale))
{
    // The observer captures this, so it must be removed before the host is destroyed, which the
    // destructor does first.
    observer_ = RunLoop::main().addObserver([this] { return onTurn(); });
    onScroll = [this](Point at, double dx, double dy) { ScrollView::routeWheel(*window_, at, dx, dy); };
}

WindowHost::~WindowHost()
{
    RunLoop::main().removeObserver(observer_);
    if (surface_)
        cairo_surface_destroy(surface_);
}

std::optional<double> WindowHost::onTurn()
{
    pumpEvents();
    window_->prepareFrame();
    if (drawsContinuously())
        drawIfNeeded();
    // While something animates, the next turn is asked for 1/60 s from now; otherwise no time is
    // given.
    if (Layer::anyAnimationMoving())
        return RunLoop::main().now() + kFrameInterval;
    return std::nullopt;
}

cairo_surface_t* WindowHost::surface()
{
    // Pixels are points times scale, rounded and at least 1. For example, 800 points at scale 1.5
    // give 1200 pixels, and a 0.3-point side gives 1 rather than 0.
    int w = std::max(1, int(std::lround(window_->size().width * window_->scale())));
    int h = std::max(1, int(std::lround(window_->size().height * window_->scale())));
    // A cached surface of the wrong size, after a resize or a change of scale, is destroyed and
    // rebuilt below.
    if (surface_ && (cairo_image_surface_get_width(surface_) != w || cairo_image_surface_get_height(surface_) != h)) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    if (!surface_)
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    return surface_;
}

bool WindowHost::drawIfNeeded()
{
    // Preparing again here keeps layout current when drawing is asked for outside a loop turn, as
    // in headless use.
    window_->prepareFrame();
    if (!window_->needsRender()) {
        window_->skipUnseenChanges();
        return false;
    }
    cairo_surface_t* s = surface();
    cairo_t* cr = cairo_create(s);
    // Scaling the context lets the window render in points onto a surface measured in pixels.
    cairo_scale(cr, window_->scale(), window_->scale());
    window_->render(cr);
    cairo_destroy(cr);
    // The flush comes before present, so the drawing is in the surface's pixels when the back end
    // reads them.
    cairo_surface_flush(s);
    present(s);
    return true;
}

bool WindowHost::writeScreenshot(const std::string& path)
{
    cairo_surface_t* s = window_->snapshot();
    Picture shot = Picture::fromSurface(s, window_->scale());
    cairo_surface_destroy(s);
    return shot.writePNG(path).ok();
}

void WindowHost::pointerDown(Point p) { window_->touchDispatcher().began({{kPointerTouchId, p}}); }
void WindowHost::pointerMove(Point p) { window_->touchDispatcher().moved({{kPointerTouchId, p}}); }
void WindowHost::pointerUp(Point p) { window_->touchDispatcher().ended({{kPointerTouchId, p}}); }

void WindowHost::pinchAt(Point at, double factor)
{
    // Two fingers 40 points either side of the pointer, moved apart (or together).
    uint64_t a = nextPinchId_++, b = nextPinchId_++;
    auto& d = window_->touchDispatcher();
    const double r0 = 40, r1 = 40 * factor;
    d.began({{a, {at.x - r0, at.y}}, {b, {at.x + r0, at.y}}});
    for (int i = 1; i <= 4; ++i) {
        // The fingers move in four even steps. With factor 2, r goes 50, 60, 70, 80 from 40.
        double r = r0 + (r1 - r0) * i / 4.0;
        d.moved({{a, {at.x - r, at.y}}, {b, {at.x + r, at.y}}});
    }
    d.ended({{a, {at.x - r1, at.y}}, {b, {at.x + r1, at.y}}});
}

void WindowHost::focusChanged(bool focused)
{
    // Cancelling every active touch on focus loss leaves no gesture half finished.
    if (!focused) {
        lostFocus_ = true;
        window_->touchDispatcher().cancelAll();
    } else if (lostFocus_) {
        lostFocus_ = false;
        NotificationCenter::defaultCenter().post(kAppDidBecomeActive);
        if (onBecomeActive)
            onBecomeActive();
    }
}

} // namespace qm
