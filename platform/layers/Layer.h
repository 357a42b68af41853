#pragma once
// A node of the picture: geometry, background, corners, border, shadow, contents, a mask
// and ordered sublayers. The model values set here are what readers see; running
// animations only change the presentation the renderer draws.

#include "platform/animation/Animation.h"
#include "platform/graphics/Picture.h"
#include "platform/layers/LayerProps.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace qm {

class Timer;

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // --- geometry (model values) ---
    Rect frame() const { return props_.frame(); }
    void setFrame(const Rect& frame);
    Rect bounds() const { return props_.bounds; }
    void setBounds(const Rect& bounds) { set("bounds", bounds); }
    Point position() const { return props_.position; }
    void setPosition(Point p) { set("position", p); }
    Point anchorPoint() const { return props_.anchorPoint; }
    void setAnchorPoint(Point p) { set("anchorPoint", p); }
    AffineTransform transform() const { return props_.transform; }
    void setTransform(const AffineTransform& t) { set("transform", t); }

    // --- appearance ---
    double opacity() const { return props_.opacity; }
    void setOpacity(double o) { set("opacity", o); }
    bool isHidden() const { return props_.hidden; }
    void setHidden(bool h);
    std::optional<Color> backgroundColor() const { return props_.backgroundColor; }
    void setBackgroundColor(std::optional<Color> c);
    double cornerRadius() const { return props_.cornerRadius; }
    void setCornerRadius(double r) { set("cornerRadius", r); }
    bool continuousCorners() const { return props_.continuousCorners; }
    void setContinuousCorners(bool on);
    double borderWidth() const { return props_.borderWidth; }
    void setBorderWidth(double w) { set("borderWidth", w); }
    Color borderColor() const { return props_.borderColor; }
    void setBorderColor(Color c) { set("borderColor", c); }
    bool masksToBounds() const { return props_.masksToBounds; }
    void setMasksToBounds(bool on);
    Color shadowColor() const { return props_.shadowColor; }
    void setShadowColor(Color c) { set("shadowColor", c); }
    double shadowOpacity() const { return props_.shadowOpacity; }
    void setShadowOpacity(double o) { set("shadowOpacity", o); }
    Size shadowOffset() const { return props_.shadowOffset; }
    void setShadowOffset(Size s) { set("shadowOffset", s); }
    double shadowRadius() const { return props_.shadowRadius; }
    void setShadowRadius(double r) { set("shadowRadius", r); }
    PathRef shadowPath() const { return props_.shadowPath; }
    void setShadowPath(PathRef p) { set("shadowPath", p); }

    // The picture shown in the bounds; an empty picture shows nothing.
    const Picture& contents() const { return contents_; }
    void setContents(Picture contents);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    // Shows this layer only where the mask's rendering is opaque. The mask is placed in
    // this layer's bounds space by its own frame.
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);

    // --- tree ---
    Layer* superlayer() const { return superlayer_; }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
    void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling);
    void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling);
    void removeFromSuperlayer();
    bool isDescendant(const Layer* ancestor) const;

    // --- animation ---
    // Adds a copy of `animation`; an animation already under `key` is removed first and
    // its completion runs with finished = false. A finite animation ends on a timer of
    // the main loop, so running the loop until idle completes it.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = {});
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !running_.empty(); }
    // True while an animation that blocks interaction is running on this layer.
    bool blocksInteraction() const;

    const LayerProps& model() const { return props_; }
    // The values shown now: the model with the running animations applied.
    LayerProps presentation() const;
    std::optional<AnimValue> presentationValue(const std::string& keyPath) const;
    // Sets a model value by key path, animating it when an animation context is open
    // and this layer animates implicitly.
    void set(const std::string& keyPath, const AnimValue& value);

    // Layers that back a view animate their changes inside an animation context.
    bool implicitAnimations() const { return implicitAnimations_; }
    void setImplicitAnimations(bool on) { implicitAnimations_ = on; }

    // --- drawing ---
    // Counts every change of this layer or anything beneath it (sublayers, mask).
    uint64_t version() const { return version_; }
    // Counts changes of what the layer draws in its own bounds space: everything above
    // except its own position, transform, opacity and visibility.
    uint64_t contentVersion() const { return contentVersion_; }
    void setNeedsDisplay() { changed(); }
    // Extra drawing inside the bounds, after background and contents, before sublayers.
    virtual void drawContent(cairo_t* cr, const LayerProps& p) const;
    virtual bool hasContent() const { return false; }
    // Whether the drawing of this layer alone (not its sublayers) can be kept between
    // frames as long as the layer does not change.
    virtual bool cachesContent() const { return false; }

    // Whether any layer still has a moving animation (frames are needed), and how many
    // layers carry animations at all.
    static bool anyAnimationMoving();
    // Whether a moving animation changes what `root` shows inside `area` (root's bounds
    // space) now: its layer (or, for a mask, the layer it masks) hangs in root's tree,
    // nothing on the way up hides it, and where it paints still overlaps the area after
    // every clip on the way up. Animations elsewhere move nothing anyone sees.
    static bool anyAnimationMovingWithin(const Layer& root, const Rect& area);

    // Every change of any layer advances this count; a window remembers where it stood at
    // its last frame.
    static uint64_t changeStamp();
    // Whether a change since `since` (a changeStamp) alters what `root` shows inside `area`
    // (root's bounds space): a layer that changed is seen there now, or was drawn in the
    // frame stamped `frame` (Renderer::frameStamp) and so may have left or vanished.
    // Changes off-screen, under hidden layers or clipped away do not count.
    static bool changedVisiblySince(const Layer& root, const Rect& area, uint64_t since, uint64_t frame);

    // Private to the renderer: what it keeps between frames for this layer, and the stamp
    // of the last frame that drew it.
    struct RenderCache {
        virtual ~RenderCache() = default;
    };
    mutable std::unique_ptr<RenderCache> renderCache;
    mutable uint64_t drawnStamp = 0;

protected:
    LayerProps props_;
    // `placementOnly`: only where the layer sits or how it is composited changed.
    void changed(bool placementOnly = false);

private:
    struct Running {
        std::string key;
        std::shared_ptr<Animation> animation;
        double start;
        uint64_t id;
        std::shared_ptr<Timer> timer;
    };
    void attach(std::shared_ptr<Layer> layer);
    void detach(const Layer* layer);
    void finishAnimation(uint64_t id);
    bool changedVisibly(const AffineTransform& toRoot, Rect clip, uint64_t since, uint64_t frame, bool isRoot) const;
    void stopAnimation(std::vector<Running>::iterator it, bool finished);
    void track();

    Layer* superlayer_ = nullptr;
    Layer* maskOwner_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::shared_ptr<Layer> mask_;
    Picture contents_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::vector<Running> running_;
    uint64_t nextAnimationId_ = 1;
    uint64_t version_ = 1;
    uint64_t contentVersion_ = 1;
    // changeStamp() at this layer's own last change, and at the last change beneath it.
    uint64_t ownChange_ = 0;
    uint64_t treeChange_ = 0;
    bool implicitAnimations_ = false;
};

using LayerRef = std::shared_ptr<Layer>;

} // namespace qm
