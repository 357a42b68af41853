#pragma once
// A rectangle of the interface backed by a layer: geometry, appearance, subviews,
// layout, hit testing, gesture recognisers and block animations of its properties.
// A view owns its subviews and its layer; its superview and window are back-references.

#include "platform/animation/AnimationContext.h"
#include "platform/layers/Layer.h"
#include "platform/views/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class GestureRecognizer;
class ViewController;
class Window;

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Layer& layer() const { return *layer_; }
    const std::shared_ptr<Layer>& layerRef() const { return layer_; }

    // --- geometry (model values; animate inside View::animate) ---
    Rect frame() const { return layer_->frame(); }
    void setFrame(const Rect& frame);
    Rect bounds() const { return layer_->bounds(); }
    void setBounds(const Rect& bounds);
    Point center() const { return layer_->position(); }
    void setCenter(Point center) { layer_->setPosition(center); }
    AffineTransform transform() const { return layer_->transform(); }
    void setTransform(const AffineTransform& t) { layer_->setTransform(t); }

    // --- appearance ---
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double a) { layer_->setOpacity(a); }
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden) { layer_->setHidden(hidden); }
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<Color> c) { layer_->setBackgroundColor(c); }
    // The own tint colour, else the superview's, else the system blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> c);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool on) { layer_->setMasksToBounds(on); }
    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool on) { userInteraction_ = on; }
    const std::string& restorationIdentifier() const { return restorationId_; }
    void setRestorationIdentifier(std::string id) { restorationId_ = std::move(id); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The view is visible only where the mask view's rendering is opaque.
    const std::shared_ptr<View>& maskView() const { return maskView_; }
    void setMaskView(std::shared_ptr<View> mask);

    // --- hierarchy ---
    View* superview() const { return superview_; }
    Window* window() const { return window_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendant(const View* ancestor) const;
    // The root view of a controller answers its controller; weak.
    ViewController* viewController() const { return controller_; }

    // --- layout and drawing ---
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Whether this view or a view beneath it needs layout.
    bool needsLayoutInSubtree() const { return layoutPending_; }
    // Lays this view out if it needs it, then its subviews.
    void layoutIfNeeded();
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Runs `draw` for every view of the subtree that needs it and has a size.
    void displayIfNeeded();

    // --- hit testing ---
    // Whether `point` (own coordinates) belongs to the view; the default is its bounds.
    virtual bool pointInside(Point point, const Event* event);
    // The deepest view under `point` that accepts touches: hidden, nearly transparent
    // (alpha <= 0.01), non-interactive and blocked-by-animation views are skipped,
    // subviews are asked front to back with the point in their own coordinates.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);

    // --- coordinates (model geometry) ---
    // `other` null means window coordinates (the topmost ancestor's when not in a window).
    Point convert(Point point, const View* to) const;
    Point convertFrom(Point point, const View* from) const;
    Rect convert(const Rect& rect, const View* to) const;
    Rect convertFrom(const Rect& rect, const View* from) const;

    // How far the window's safe area (clear of the status bar and home indicator) lies
    // inside each edge of this view; zero outside a window.
    EdgeInsets safeAreaInsets() const;
    // From this view's coordinates to its topmost ancestor's.
    AffineTransform transformToRoot() const;

    // --- gestures ---
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    // Asked before a recogniser that is attached to this view begins; false refuses it.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

    Responder* nextResponder() const override;

    // Text the automation driver reports for this view (labels and fields answer theirs).
    virtual std::string automationText() const { return {}; }
    // The class name reported by the automation driver.
    std::string className() const;

    // --- block animations ---
    // Changes made in `changes` animate from what is on screen to the new values. With a
    // damping ratio the curve is a spring that settles at the duration.
    static void animate(double duration, double delay, double dampingRatio, double initialVelocity,
                        AnimationOptions options, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {});
    static void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion = {});
    // Changes that fade over the duration, including ones that cannot move (text colour).
    static void transition(View& view, double duration, AnimationOptions options, const std::function<void()>& changes,
                           std::function<void(bool)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);

protected:
    // A view backed by a layer of another class (gradient, shape, text).
    explicit View(std::shared_ptr<Layer> layer);

    virtual void layoutSubviews() {}
    // Runs the first time the view is shown with a size, and after setNeedsDisplay.
    // Components build their trees here, once, behind a didLoad flag.
    virtual void draw(const Rect& rect) { (void)rect; }
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { (void)subview; }
    virtual void willRemoveSubview(View* subview) { (void)subview; }
    virtual void tintColorDidChange() {}

private:
    friend class ViewController;
    void setWindow(Window* window);
    void notifyTintChange();
    void detachFromSuperview();

    std::shared_ptr<Layer> layer_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    ViewController* controller_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::shared_ptr<View> maskView_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::optional<Color> tint_;
    std::string restorationId_;
    int tag_ = 0;
    bool userInteraction_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    // Something beneath needs layout or drawing; clean subtrees are skipped.
    bool layoutPending_ = true;
    bool displayPending_ = true;
    void markLayoutPending();
    void markDisplayPending();

protected:
    // Window sets this on itself.
    void setOwnWindow(Window* window) { window_ = window; }
};

using ViewRef = std::shared_ptr<View>;

} // namespace qm
