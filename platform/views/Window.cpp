#include "platform/views/Window.h"

#include "platform/views/KeyChord.h"
#include "platform/views/ViewController.h"

#include <cairo.h>

#include <cmath>

namespace qm {

Window::Window(Size size, double scale) : scale_(scale), dispatcher_(*this)
{
    setOwnWindow(this);
    setFrame({0, 0, size.width, size.height});
    setBackgroundColor(Color::black());
}

Window::~Window() = default;

namespace {

bool offerKeyCommand(View& view, const KeyChord& chord)
{
    if (view.isHidden() || view.alpha() <= 0)
        return false;
    // Copy: a handler may change the tree it is walking (a page closing itself).
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (offerKeyCommand(**it, chord))
            return true;
    if (view.performKeyCommand(chord))
        return true;
    auto* controller = view.viewController();
    return controller && controller->performKeyCommand(chord);
}

} // namespace

bool Window::dispatchKeyCommand(const KeyChord& chord)
{
    // The root screen's view is one of the window's subviews, so it is asked there.
    auto subviews = this->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (offerKeyCommand(**it, chord))
            return true;
    return false;
}

void Window::setScale(double scale)
{
    scale_ = scale;
    layer().setNeedsDisplay();
}

void Window::setSafeAreaInsets(EdgeInsets insets)
{
    if (insets == safeArea_)
        return;
    safeArea_ = insets;
    setNeedsLayout();
}

void Window::setSize(Size size)
{
    setFrame({0, 0, size.width, size.height});
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == root_)
        return;
    auto old = std::move(root_);
    root_ = std::move(controller);
    if (old && old->isViewLoaded()) {
        old->beginAppearanceTransition(false, false);
        old->view()->removeFromSuperview();
        old->endAppearanceTransition();
    }
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        auto& v = root_->view();
        v->setFrame(bounds());
        addSubview(v);
        root_->endAppearanceTransition();
    }
}

void Window::layoutSubviews()
{
    // The root screen and everything presented over it fill the window; bounds and
    // centre leave a sliding transform alone.
    Rect b = bounds();
    for (auto& s : subviews()) {
        if (!s->viewController())
            continue;
        s->setBounds({0, 0, b.size.width, b.size.height});
        s->setCenter({b.size.width / 2, b.size.height / 2});
    }
}

void Window::prepareFrame()
{
    // Drawing hooks may build subviews that need layout, and layout may show views for
    // the first time; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        layoutIfNeeded();
        uint64_t before = layer().version();
        displayIfNeeded();
        // A drawing hook may also just ask for layout (a list wiring up its source).
        if (layer().version() == before && !needsLayoutInSubtree())
            break;
    }
}

bool Window::needsRender() const
{
    if (renderedMoving_ || visibleAnimationMoving())
        return true;
    if (layer().version() == renderedVersion_)
        return false;
    return Layer::changedVisiblySince(layer(), bounds(), renderedChanges_, renderedFrame_);
}

void Window::skipUnseenChanges()
{
    if (needsRender())
        return;
    renderedVersion_ = layer().version();
    renderedChanges_ = Layer::changeStamp();
}

bool Window::visibleAnimationMoving() const { return Layer::anyAnimationMovingWithin(layer(), bounds()); }

void Window::render(cairo_t* cr)
{
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    renderer_.render(layer(), cr);
    cairo_restore(cr);
    renderedVersion_ = layer().version();
    renderedChanges_ = Layer::changeStamp();
    renderedFrame_ = renderer_.frameStamp();
    // One more frame after the last visible movement shows where it ended (or that it
    // left the window).
    renderedMoving_ = visibleAnimationMoving();
    frames_++;
}

cairo_surface_t* Window::snapshot()
{
    prepareFrame();
    int w = std::max(1, int(std::lround(size().width * scale_)));
    int h = std::max(1, int(std::lround(size().height * scale_)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale_, scale_);
    render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

} // namespace qm
