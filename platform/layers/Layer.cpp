/*
 * Implements the layer tree: model properties whose changes are stamped from one global counter
 * and passed up through superlayers and mask owners, implicit animations started from property
 * sets, and the presentation state made by evaluating running animations over a copy of the model.
 * changedVisibly and anyAnimationMovingWithin combine those stamps with each layer's visual extent
 * and its ancestors' hiding, opacity and bounds masking to tell whether an area under a root needs
 * redrawing. Animations with a finite end get a main run loop timer holding the layer weakly, and
 * layers with running animations sit in a process-wide set.
 */
#include "platform/layers/Layer.h"

#include "platform/animation/AnimationContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/layers/LayerExtent.h"

#include <algorithm>
#include <unordered_set>

namespace qm {

namespace {

// Layers that carry animations; main thread only.
std::unordered_set<const Layer*>& animatedLayers()
{
    static std::unordered_set<const Layer*> set;
    return set;
}

// Paths compare by geometry when both are non-null, so two distinct path objects with equal
// contents count as equal; other alternatives use the variant's own equality.
bool valueEqual(const AnimValue& a, const AnimValue& b)
{
    if (a.index() != b.index())
        return false;
    if (auto* p = std::get_if<PathRef>(&a)) {
        auto* q = std::get_if<PathRef>(&b);
        if (*p == *q)
            return true;
        return *p && *q && **p == **q;
    }
    return a == b;
}

// Handed to each animation: from-values are read from the model props, and animated values are
// written into the copy being presented.
class PresentationTarget final : public AnimationTarget {
public:
    PresentationTarget(LayerProps& shown, const LayerProps& model) : shown_(shown), model_(model) {}
    std::optional<AnimValue> modelValue(const std::string& keyPath) const override { return model_.value(keyPath); }
    void setPresentationValue(const std::string& keyPath, const AnimValue& value) override { shown_.setValue(keyPath, value); }

private:
    LayerProps& shown_;
    const LayerProps& model_;
};

} // namespace

// Invalidates pending finish timers, leaves the animated set, and clears the back pointers held by
// sublayers and the mask, which other owners may keep alive after this layer.
Layer::~Layer()
{
    for (auto& r : running_)
        if (r.timer)
            r.timer->invalidate();
    animatedLayers().erase(this);
    for (auto& s : sublayers_)
        s->superlayer_ = nullptr;
    if (mask_)
        mask_->maskOwner_ = nullptr;
}

namespace {
// Main thread only, like the layers themselves.
uint64_t changeCount = 0;
} // namespace

uint64_t Layer::changeStamp() { return changeCount; }

// version_ counts every change, while contentVersion_ skips placement-only ones on this layer;
// each ancestor, reached through the superlayer or else the mask owner, bumps both because its
// drawn subtree changed. This layer takes the new stamp as ownChange_ and treeChange_, ancestors
// only as treeChange_.
void Layer::changed(bool placementOnly)
{
    version_++;
    if (!placementOnly)
        contentVersion_++;
    const uint64_t stamp = ++changeCount;
    ownChange_ = treeChange_ = stamp;
    for (Layer* l = superlayer_ ? superlayer_ : maskOwner_; l; l = l->superlayer_ ? l->superlayer_ : l->maskOwner_) {
        l->version_++;
        l->contentVersion_++;
        l->treeChange_ = stamp;
    }
}

// Root is treated as unplaced, starting from the identity transform; frame 0 means no drawn frame
// to compare against.
bool Layer::changedVisiblySince(const Layer& root, const Rect& area, uint64_t since, uint64_t frame)
{
    return root.changedVisibly(AffineTransform{}, area, since, frame, true);
}

// Walks only the branches that changed, placing each layer as the renderer would.
bool Layer::changedVisibly(const AffineTransform& toRoot, Rect clip, uint64_t since, uint64_t frame, bool isRoot) const
{
    // No change anywhere in this subtree after `since`, so nothing below needs checking.
    if (treeChange_ <= since)
        return false;
    const LayerProps p = presentation();
    const bool ownChanged = ownChange_ > since;
    // Drawn by that frame, or by a renderer since (then it may be on screen as well).
    const bool drawnInFrame = frame != 0 && drawnStamp >= frame;
    // A layer that changed and was drawn since that frame counts even when now hidden or outside
    // the area, since its old pixels may still be showing.
    if (ownChanged && drawnInFrame)
        return true;
    // Nothing beneath a layer that is not shown now was drawn in that frame either, or
    // this layer's own change (caught above) would have hidden it.
    if (p.hidden || p.opacity <= 0.001)
        return false;
    // Root's own position and transform are ignored; every other layer is placed into root
    // coordinates through its superlayer transform.
    const AffineTransform t = isRoot ? toRoot : p.toSuperlayer().concat(toRoot);
    int budget = 64;
    const Rect extent = visualExtent(*this, p, budget);
    // A negative remaining budget means the extent could not be measured, so the whole clip is
    // assumed.
    const Rect shown = budget < 0 ? clip : t.apply(extent).intersection(clip);
    if (shown.isEmpty())
        return false;
    if (ownChanged)
        return true;
    // A changed mask alters what this layer shows within its extent.
    if (mask_ && mask_->treeChange_ > since)
        return true;
    // Sublayers are tested against a clip narrowed to this layer's bounds when it masks to them.
    if (p.masksToBounds)
        clip = clip.intersection(t.apply(p.bounds));
    for (const auto& sub : sublayers_)
        if (sub->changedVisibly(t, clip, since, frame, false))
            return true;
    return false;
}

namespace {
// Keys that move or fade a layer without changing what it draws; any key starting with
// "transform", such as "transform.scale", counts.
bool isPlacementKey(const std::string& k)
{
    return k == "position" || k == "position.x" || k == "position.y" || k == "opacity" || k == "anchorPoint"
        || k.rfind("transform", 0) == 0;
}
} // namespace

// The presented value is read before storing, so an implicit animation starts from what is on
// screen, even mid-animation. Nothing happens when setValue reports no change.
void Layer::set(const std::string& keyPath, const AnimValue& value)
{
    AnimationContext* ctx = implicitAnimations_ ? AnimationContext::current() : nullptr;
    std::optional<AnimValue> from;
    if (ctx && ctx->enabled())
        from = presentationValue(keyPath);
    if (!props_.setValue(keyPath, value))
        return;
    changed(isPlacementKey(keyPath));
    if (!from)
        return;
    auto to = props_.value(keyPath);
    // Equal from and to values start no animation unless one is running for the key; then a new
    // one replaces it so the presentation settles on the model.
    if (!to || (valueEqual(*from, *to) && !animation(keyPath)))
        return;
    if (auto anim = ctx->makeAnimation(keyPath, *from, *to))
        addAnimation(anim, keyPath);
}

void Layer::setFrame(const Rect& f)
{
    // The frame is derived; setting it places the bounds size and the position so that
    // the untransformed layer covers `f`.
    Rect b = props_.bounds;
    // The bounds origin stays; position is the anchor inside f, so f at (10, 20) sized 100 x 50
    // with anchor (0.5, 0.5) gives (60, 45). Both go through set and may animate.
    b.size = f.size;
    set("bounds", b);
    set("position", Point{f.x() + props_.anchorPoint.x * f.width(), f.y() + props_.anchorPoint.y * f.height()});
}

// Hiding is placement-only and never animates.
void Layer::setHidden(bool h)
{
    if (props_.hidden == h)
        return;
    props_.hidden = h;
    changed(true);
}

// When an implicit animation would run and there was no colour, the model first takes the target
// at alpha 0 so it fades in from clear. Clearing the colour, or any change outside an enabled
// context, applies at once.
void Layer::setBackgroundColor(std::optional<Color> c)
{
    if (c && implicitAnimations_ && AnimationContext::current() && AnimationContext::current()->enabled()) {
        if (!props_.backgroundColor)
            props_.backgroundColor = c->withAlpha(0); // fade in from a clear version of itself
        set("backgroundColor", *c);
        return;
    }
    props_.backgroundColor = c;
    changed();
}

void Layer::setContinuousCorners(bool on)
{
    props_.continuousCorners = on;
    changed();
}

void Layer::setMasksToBounds(bool on)
{
    if (props_.masksToBounds == on)
        return;
    props_.masksToBounds = on;
    changed();
}

void Layer::setContents(Picture contents)
{
    contents_ = std::move(contents);
    changed();
}

void Layer::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    changed();
}

// A mask has one owner and no superlayer: it is taken out of any tree and away from a previous
// owner before attaching. Setting the same mask again does nothing.
void Layer::setMask(std::shared_ptr<Layer> mask)
{
    if (mask_ == mask)
        return;
    if (mask_)
        mask_->maskOwner_ = nullptr;
    if (mask) {
        mask->removeFromSuperlayer();
        if (mask->maskOwner_)
            mask->maskOwner_->setMask(nullptr);
        mask->maskOwner_ = this;
    }
    mask_ = std::move(mask);
    changed();
}

// --- tree ---

void Layer::attach(std::shared_ptr<Layer> layer)
{
    // Marking the attached layer changed also stamps its new ancestors.
    layer->superlayer_ = this;
    layer->changed();
}

// Only drops the entry; callers reset superlayer_ and mark the change.
void Layer::detach(const Layer* layer)
{
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& s) { return s.get() == layer; });
    if (it != sublayers_.end())
        sublayers_.erase(it);
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index)
{
    // A null layer or the layer itself is ignored.
    if (!layer || layer.get() == this)
        return;
    // Keeps the layer alive while its old parent drops it. Leaving a mask owner means a layer is
    // either a sublayer or a mask, never both. Indexes past the end append.
    auto keep = layer; // the layer may be held only by its old parent
    if (layer->superlayer_)
        layer->superlayer_->detach(layer.get()), layer->superlayer_->changed();
    if (layer->maskOwner_)
        layer->maskOwner_->setMask(nullptr);
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + long(index), layer);
    attach(layer);
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling)
{
    // A layer already here is pulled out first so the sibling's index is found after the removal;
    // a sibling not found puts the layer at the bottom, index 0.
    if (layer && layer->superlayer_ == this)
        detach(layer.get()), layer->superlayer_ = nullptr;
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& s) { return s.get() == sibling; });
    insertSublayer(std::move(layer), it == sublayers_.end() ? 0 : size_t(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling)
{
    // As for below, but a sibling not found puts the layer on top.
    if (layer && layer->superlayer_ == this)
        detach(layer.get()), layer->superlayer_ = nullptr;
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& s) { return s.get() == sibling; });
    insertSublayer(std::move(layer), it == sublayers_.end() ? sublayers_.size() : size_t(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer()
{
    Layer* parent = superlayer_;
    if (!parent)
        return;
    // Keeps the layer alive until return in case the parent held its last reference;
    // shared_from_this requires the layer to be owned by a shared_ptr.
    auto keep = shared_from_this();
    superlayer_ = nullptr;
    parent->detach(this);
    parent->changed();
}

bool Layer::isDescendant(const Layer* ancestor) const
{
    for (const Layer* l = this; l; l = l->superlayer_)
        if (l == ancestor)
            return true;
    return false;
}

// --- animation ---

void Layer::track()
{
    // Keeps the animated set equal to the layers with running entries; called after each add or
    // stop.
    if (running_.empty())
        animatedLayers().erase(this);
    else
        animatedLayers().insert(this);
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key)
{
    if (!animation)
        return;
    // Any animation under the same non-empty key is stopped first, its completion told false.
    // Empty keys never replace one another.
    if (!key.empty())
        removeAnimation(key);
    auto& loop = RunLoop::main();
    Running r{key, animation->clone(), loop.now(), nextAnimationId_++, nullptr};
    double end = r.animation->endTime();
    if (std::isfinite(end)) {
        std::weak_ptr<Layer> weak = weak_from_this();
        uint64_t id = r.id;
        // One-shot timer at the end time; the weak pointer lets the layer die first, and the id
        // ignores an entry already removed.
        r.timer = loop.scheduleTimer(std::max(0.0, end), false, [weak, id](Timer&) {
            if (auto self = weak.lock())
                self->finishAnimation(id);
        });
    }
    running_.push_back(std::move(r));
    track();
    changed(true);
}

void Layer::stopAnimation(std::vector<Running>::iterator it, bool finished)
{
    // The entry is moved out and erased before the completion runs, so a completion that adds or
    // removes animations sees the updated list.
    Running r = std::move(*it);
    running_.erase(it);
    if (r.timer)
        r.timer->invalidate();
    track();
    changed(true);
    if (r.animation->completion)
        r.animation->completion(finished);
}

void Layer::finishAnimation(uint64_t id)
{
    auto it = std::find_if(running_.begin(), running_.end(), [&](auto& r) { return r.id == id; });
    if (it == running_.end())
        return;
    // A kept animation stays in running_ and is still evaluated by presentation; only its timer
    // goes. Its completion still gets true.
    if (it->animation->removedOnCompletion) {
        stopAnimation(it, true);
        return;
    }
    it->timer = nullptr;
    // The copy keeps the animation alive if its completion removes it.
    auto anim = it->animation;
    changed(true);
    if (anim->completion)
        anim->completion(true);
}

void Layer::removeAnimation(const std::string& key)
{
    auto it = std::find_if(running_.begin(), running_.end(), [&](auto& r) { return r.key == key; });
    if (it != running_.end())
        stopAnimation(it, false);
}

void Layer::removeAllAnimations()
{
    // Each stop tells its completion false; the loop checks again after every stop because
    // completions may add animations.
    while (!running_.empty())
        stopAnimation(running_.begin(), false);
}

std::shared_ptr<Animation> Layer::animation(const std::string& key) const
{
    // The first stored animation under the key.
    for (auto& r : running_)
        if (r.key == key)
            return r.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& r : running_)
        keys.push_back(r.key);
    return keys;
}

bool Layer::blocksInteraction() const
{
    double now = RunLoop::main().now();
    for (auto& r : running_)
        if (r.animation->blocksInteraction && now - r.start < r.animation->endTime())
            return true;
    return false;
}

LayerProps Layer::presentation() const
{
    // Starts from the model; each running animation, in insertion order, overwrites the keys it
    // drives at its elapsed time, so later writes to a shared key win.
    LayerProps shown = props_;
    if (running_.empty())
        return shown;
    double now = RunLoop::main().now();
    PresentationTarget target(shown, props_);
    for (auto& r : running_)
        r.animation->evaluate(now - r.start, target);
    return shown;
}

std::optional<AnimValue> Layer::presentationValue(const std::string& keyPath) const
{
    // Skips copying all props when no animation runs.
    if (running_.empty())
        return props_.value(keyPath);
    return presentation().value(keyPath);
}

bool Layer::anyAnimationMoving()
{
    double now = RunLoop::main().now();
    // Every registered layer is scanned, whether in a tree or not.
    for (const Layer* l : animatedLayers())
        for (auto& r : l->running_)
            if (r.animation->isMoving(now - r.start))
                return true;
    return false;
}

// For each layer with a moving animation, walks up toward root, narrowing the extent by bounds
// masking and carrying it into each parent's coordinates; a hidden or transparent layer, an empty
// extent, or a chain that never reaches root ends that layer's check.
bool Layer::anyAnimationMovingWithin(const Layer& root, const Rect& area)
{
    const double now = RunLoop::main().now();
    for (const Layer* animated : animatedLayers()) {
        bool moving = false;
        for (auto& r : animated->running_)
            moving = moving || r.animation->isMoving(now - r.start);
        if (!moving)
            continue;
        // A mask shows only through the layer it masks.
        const Layer* l = animated;
        while (!l->superlayer_ && l->maskOwner_)
            l = l->maskOwner_;
        LayerProps p = l->presentation();
        int budget = 64;
        Rect extent = visualExtent(*l, p, budget);
        if (budget < 0) // too big to measure: anywhere its ancestors let it paint
            extent = Rect{-1e9, -1e9, 2e9, 2e9};
        for (;;) {
            if (p.hidden || p.opacity <= 0.001)
                break;
            if (p.masksToBounds)
                extent = extent.intersection(p.bounds);
            if (extent.isEmpty())
                break;
            // Root's own transform is not applied, as in changedVisibly.
            if (l == &root) {
                if (extent.intersects(area))
                    return true;
                break;
            }
            const Layer* parent = l->superlayer_ ? l->superlayer_ : l->maskOwner_;
            if (!parent)
                break; // not in root's tree
            extent = p.toSuperlayer().apply(extent);
            l = parent;
            p = l->presentation();
        }
    }
    return false;
}

// A plain layer draws nothing of its own; subclasses override this to paint from the given props.
void Layer::drawContent(cairo_t*, const LayerProps&) const {}

} // namespace qm
