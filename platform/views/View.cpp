/*
 * Builds the view tree over a layer tree: each View owns a Layer and keeps its subviews' layers in
 * the same order under its own. Layout and drawing are deferred: setNeedsLayout and
 * setNeedsDisplay set the view's own flag plus a pending flag up the ancestor chain, and
 * layoutIfNeeded and displayIfNeeded descend only along pending branches. Hit testing and
 * coordinate conversion both compose each layer's model transform to its superlayer. Window and
 * tint changes propagate down the subtree, recognisers keep a raw back pointer to their view, and
 * the animation helpers wrap changes in an AnimationContext.
 */
#include "platform/views/View.h"

#include "platform/views/GestureRecognizer.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace qm {

View::View() : View(std::make_shared<Layer>()) {}

View::View(const Rect& frame) : View() { setFrame(frame); }

View::View(std::shared_ptr<Layer> layer) : layer_(std::move(layer))
{
    // Every view's layer starts with implicit animations on.
    layer_->setImplicitAnimations(true);
}

View::~View()
{
    // Children and recognisers are held by shared pointers and may outlive this view, so their raw
    // back pointers are cleared.
    for (auto& s : subviews_) {
        s->superview_ = nullptr;
        s->window_ = nullptr;
    }
    for (auto& g : recognizers_)
        g->view_ = nullptr;
}

void View::setFrame(const Rect& frame)
{
    Size old = bounds().size;
    layer_->setFrame(frame);
    // Only a size change triggers layout: moving a 100x50 frame from (0,0) to (10,10) does not.
    if (old != frame.size) {
        setNeedsLayout();
        if (needsDisplay_)
            markDisplayPending(); // an empty view waiting for its first drawing
    }
}

void View::setBounds(const Rect& b)
{
    Size old = bounds().size;
    layer_->setBounds(b);
    if (old != b.size) {
        setNeedsLayout();
        if (needsDisplay_)
            markDisplayPending();
    }
}

Color View::tintColor() const
{
    // Walks up to the nearest view with an explicit tint; with none anywhere, a fixed default is
    // answered.
    for (const View* v = this; v; v = v->superview_)
        if (v->tint_)
            return *v->tint_;
    return Color::rgb(0, 122.0 / 255, 1.0);
}

void View::setTintColor(std::optional<Color> c)
{
    tint_ = c;
    notifyTintChange();
}

void View::notifyTintChange()
{
    tintColorDidChange();
    // Recursion stops at subviews with their own tint, since their tintColor does not change.
    for (auto& s : subviews_)
        if (!s->tint_)
            s->notifyTintChange();
}

void View::setMaskView(std::shared_ptr<View> mask)
{
    // A mask lives outside the view tree, so it is first taken out of any superview.
    if (mask)
        mask->removeFromSuperview();
    maskView_ = std::move(mask);
    layer_->setMask(maskView_ ? maskView_->layerRef() : nullptr);
}

// --- hierarchy ---

void View::setWindow(Window* window)
{
    // The equality check ends recursion and avoids repeated didMoveToWindow calls; the subtree is
    // updated before this view's didMoveToWindow runs.
    if (window_ == window)
        return;
    window_ = window;
    for (auto& s : subviews_)
        s->setWindow(window);
    didMoveToWindow();
}

// Unlinks view and layer only; the callers send the move callbacks and update the window.
void View::detachFromSuperview()
{
    View* parent = superview_;
    if (!parent)
        return;
    parent->willRemoveSubview(this);
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(), [&](auto& s) { return s.get() == this; });
    if (it != parent->subviews_.end())
        parent->subviews_.erase(it);
    layer_->removeFromSuperlayer();
    superview_ = nullptr;
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index)
{
    // Rejects null, the view itself, and any ancestor of this view, which would make a cycle.
    if (!view || view.get() == this || isDescendant(view.get()))
        return;
    auto keep = view;
    View* oldParent = view->superview_;
    if (oldParent != this)
        view->willMoveToSuperview(this);
    if (oldParent) {
        // Moving within the same parent: removing the view first shifts later indices down. E.g.
        // with [A,B,C], inserting A at 3 gives index 2, and after removal [B,C] becomes [B,C,A].
        if (oldParent == this) {
            auto it = std::find(subviews_.begin(), subviews_.end(), view);
            if (it != subviews_.end() && size_t(it - subviews_.begin()) < index)
                index--;
        }
        view->detachFromSuperview();
    }
    index = std::min(index, subviews_.size());
    // The layer goes just above the layer of the subview before it (extra sublayers the
    // view's own code added keep their places).
    const Layer* below = index > 0 ? &subviews_[index - 1]->layer() : nullptr;
    subviews_.insert(subviews_.begin() + long(index), view);
    view->superview_ = this;
    // Places the layer above the previous sibling's layer, else below the next sibling's, else
    // appends it when it is the only subview.
    if (below)
        layer_->insertSublayerAbove(view->layerRef(), below);
    else if (index + 1 < subviews_.size())
        layer_->insertSublayerBelow(view->layerRef(), &subviews_[index + 1]->layer());
    else
        layer_->addSublayer(view->layerRef());
    view->setWindow(window_);
    // The new ancestors know nothing of the view's pending work, so its pending flags are marked
    // again up this chain.
    if (view->layoutPending_ || view->needsLayout_)
        view->markLayoutPending();
    if (view->displayPending_ || view->needsDisplay_)
        view->markDisplayPending();
    setNeedsLayout();
    // A reorder within the same parent sends no move or add callbacks.
    if (oldParent != this) {
        view->didMoveToSuperview();
        didAddSubview(view.get());
    }
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
    // An unknown sibling puts the view at the back.
    insertSubview(std::move(view), it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
    // An unknown sibling puts the view at the front.
    insertSubview(std::move(view), it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview()
{
    if (!superview_)
        return;
    // Keeps this view alive while detach drops the parent's reference to it.
    auto keep = shared_from_this();
    willMoveToSuperview(nullptr);
    // The parent is marked before detaching, while superview_ still points to it.
    superview_->setNeedsLayout();
    detachFromSuperview();
    setWindow(nullptr);
    didMoveToSuperview();
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    if (it == subviews_.end())
        return;
    auto v = *it;
    subviews_.erase(it);
    subviews_.push_back(v);
    layer_->addSublayer(v->layerRef());
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
    if (it == subviews_.end())
        return;
    auto v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
    layer_->insertSublayer(v->layerRef(), 0);
}

bool View::isDescendant(const View* ancestor) const
{
    // Counts the view itself as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor)
            return true;
    return false;
}

// --- layout and drawing ---

void View::setNeedsLayout()
{
    needsLayout_ = true;
    markLayoutPending();
}

void View::setNeedsDisplay()
{
    needsDisplay_ = true;
    markDisplayPending();
}

void View::markLayoutPending()
{
    layoutPending_ = true;
    // Stops at the first ancestor already pending, whose chain above was marked when it was.
    for (View* v = superview_; v && !v->layoutPending_; v = v->superview_)
        v->layoutPending_ = true;
}

void View::markDisplayPending()
{
    displayPending_ = true;
    for (View* v = superview_; v && !v->displayPending_; v = v->superview_)
        v->displayPending_ = true;
}

void View::layoutIfNeeded()
{
    if (!layoutPending_ && !needsLayout_)
        return;
    // Clearing pending before layoutSubviews lets a setNeedsLayout made during it mark the view
    // again.
    layoutPending_ = false;
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Layout may add or remove subviews; go by index and hold each child.
    for (size_t i = 0; i < subviews_.size(); ++i) {
        // Holding each child keeps it alive if layout removes it mid-walk.
        auto child = subviews_[i];
        child->layoutIfNeeded();
    }
}

void View::displayIfNeeded()
{
    if (!displayPending_ && !needsDisplay_)
        return;
    displayPending_ = false;
    // With empty bounds needsDisplay_ stays set, so the view draws once setFrame or setBounds
    // gives it a size.
    if (needsDisplay_ && !bounds().isEmpty()) {
        needsDisplay_ = false;
        draw(bounds());
    }
    for (size_t i = 0; i < subviews_.size(); ++i) {
        auto child = subviews_[i];
        child->displayIfNeeded();
    }
}

// --- hit testing ---

bool View::pointInside(Point point, const Event*) { return bounds().contains(point); }

std::shared_ptr<View> View::hitTest(Point point, const Event* event)
{
    // A hidden, disabled, blocked or nearly transparent view (alpha at most 0.01) hides its whole
    // subtree from hits.
    if (!userInteraction_ || isHidden() || alpha() <= 0.01 || layer_->blocksInteraction())
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    // Iterates a copy, frontmost subview first, so the last-added child wins where children
    // overlap.
    auto children = subviews_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        // Maps the point into the child's coordinates by inverting the child layer's transform to
        // its superlayer.
        Point local = child->layer().model().toSuperlayer().inverted().apply(point);
        if (auto hit = child->hitTest(local, event))
            return hit;
    }
    return shared_from_this();
}

// --- coordinates ---

EdgeInsets View::safeAreaInsets() const
{
    // Without a window every inset is zero.
    if (!window_)
        return {};
    Rect safe = window_->bounds().inset(window_->windowSafeAreaInsets());
    Rect own = convert(bounds(), static_cast<const View*>(window_));
    auto inside = [](double d) { return std::max(0.0, d); };
    // Each value is how far the view reaches past the safe rect on that side, floored at zero;
    // e.g. safe top at y=44 and the view's top at y=0 give 44.
    return {inside(safe.minY() - own.minY()), inside(safe.minX() - own.minX()), inside(own.maxY() - safe.maxY()),
            inside(own.maxX() - safe.maxX())};
}

AffineTransform View::transformToRoot() const
{
    AffineTransform t;
    // Stops at the topmost ancestor without including its own transform, so root coordinates are
    // that ancestor's coordinates.
    for (const View* v = this; v->superview_; v = v->superview_)
        t = t.concat(v->layer().model().toSuperlayer());
    return t;
}

Point View::convert(Point point, const View* to) const
{
    Point root = transformToRoot().apply(point);
    // A null target answers root coordinates.
    return to ? to->transformToRoot().inverted().apply(root) : root;
}

Point View::convertFrom(Point point, const View* from) const
{
    Point root = from ? from->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(root);
}

Rect View::convert(const Rect& rect, const View* to) const
{
    AffineTransform t = transformToRoot();
    if (to)
        t = t.concat(to->transformToRoot().inverted());
    return t.apply(rect);
}

Rect View::convertFrom(const Rect& rect, const View* from) const
{
    AffineTransform t = from ? from->transformToRoot() : AffineTransform{};
    return t.concat(transformToRoot().inverted()).apply(rect);
}

// --- gestures ---

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A recogniser on another view is removed there first (which resets it); adding one twice to
    // the same view is ignored.
    if (recognizer->view_ && recognizer->view_ != this)
        recognizer->view_->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end())
        return;
    recognizer->view_ = this;
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& g) { return g.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    auto g = *it;
    recognizers_.erase(it);
    // Reset runs while the recogniser still points to its view.
    g->reset();
    g->view_ = nullptr;
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

Responder* View::nextResponder() const
{
    // A view's controller comes before its superview in the responder chain.
    if (controller_)
        return controller_;
    return superview_;
}

std::string View::className() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the mangled name when demangling fails; free accepts the null result.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto colon = name.rfind("::");
    // Keeps the part after the last "::", so qm::TextView answers TextView.
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// --- block animations ---

void View::animate(double duration, double delay, double dampingRatio, double initialVelocity, AnimationOptions options,
                   const std::function<void()>& changes, std::function<void(bool)> completion)
{
    AnimationContext ctx(duration, delay, dampingRatio, initialVelocity, options, std::move(completion));
    ctx.perform(changes);
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
                   std::function<void(bool)> completion)
{
    // No damping ratio means no spring.
    AnimationContext ctx(duration, delay, std::nullopt, 0, options, std::move(completion));
    ctx.perform(changes);
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    animate(duration, 0, AnimationOptions{}, changes, std::move(completion));
}

void View::transition(View&, double duration, AnimationOptions options, const std::function<void()>& changes,
                      std::function<void(bool)> completion)
{
    // Always cross-dissolves on a linear curve, whatever curve the caller asked for.
    options.crossDissolve = true;
    options.curve = AnimationOptions::Curve::Linear;
    AnimationContext ctx(duration, 0, std::nullopt, 0, options, std::move(completion));
    ctx.perform(changes);
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    AnimationContext ctx = AnimationContext::disabled();
    ctx.perform(changes);
}

} // namespace qm
