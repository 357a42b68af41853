/*
 * Builds and drives one tag chip. The body and badge are added on the first draw. setContent moves
 * the collection's shared label into the stack between icon slots whose widths are LayoutValues,
 * and the tap recogniser passes ended taps to the owner's handler. Layout centres the stack in the
 * body and places the badge over the top-right corner. pointInside asks every subview, so the
 * badge's overhang still counts. setContent has to run before setIconsVisible can animate any
 * width, since the width values are made there.
 */
#include "ui/tags/TextCollectionCell.h"

#include "platform/graphics/Icons.h"
#include "platform/views/Gestures.h"

namespace qm {

namespace {
// The badge picture is drawn on a 180-square canvas at scale 1; the image view's ScaleToFill then
// shrinks it to kBadgeSize.
constexpr double kBadgeCanvas = 180;
// The inner picture fills the canvas's middle 120-square, leaving a 30 margin on every side.
const Rect kBadgeInside{30, 30, 120, 120};
// The badge's leading edge sits this far left of the body's trailing edge, and its
// bottom edge this far below the body's top.
constexpr double kBadgeInsetX = 10;
constexpr double kBadgeDropY = 9;
} // namespace

TextCollectionCell::TextCollectionCell()
    : bigView_(std::make_shared<View>()), stackView_(std::make_shared<StackView>()),
      removeButton_(std::make_shared<ImageView>()), leftIcon_(std::make_shared<ImageView>()),
      rightIcon_(std::make_shared<ImageView>()), spaceLeftIcon_(std::make_shared<View>()),
      spaceRightIcon_(std::make_shared<View>())
{
    stackView_->setAxis(StackView::Axis::Horizontal);
    stackView_->setDistribution(StackView::Distribution::EqualSpacing);
    stackView_->setSpacing(0);
    stackView_->setUserInteractionEnabled(false);
    // The stack is owned by this chip, so it never outlives the capture.
    stackView_->measure = [this](const View& view) { return arrangedSize(view); };
    for (auto* icon : {leftIcon_.get(), rightIcon_.get()}) {
        icon->setContentMode(ContentMode::AspectFit);
        icon->setRenderingMode(RenderingMode::Template);
    }
    removeButton_->setContentMode(ContentMode::ScaleToFill);
    // The badge starts hidden and untouchable until showRemoveButton is called.
    hideRemoveButton();

    tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
        if (g.state() != GestureRecognizer::State::Ended || !tapHandler_)
            return;
        // The handler may reload the list, which can let go of this chip.
        auto keep = shared_from_this();
        // A copy, so the handler can replace tapHandler_ while it runs without destroying the
        // function that is executing.
        auto handler = tapHandler_;
        handler(*this, g);
    });
    addGestureRecognizer(tap_);
}

TextCollectionCell::~TextCollectionCell() = default;

void TextCollectionCell::chipAnimation(const std::function<void()>& changes)
{
    View::animate(kChipDuration, 0, 1.0, 0, AnimationOptions{}, changes);
}

void TextCollectionCell::draw(const Rect&)
{
    // The tree is built on the first draw, and only once.
    if (!treeBuilt_)
        buildTree();
}

void TextCollectionCell::buildTree()
{
    treeBuilt_ = true;
    // The badge hangs outside the chip.
    setClipsToBounds(false);
    // Adding the subviews outside any animation keeps a running chip spring from animating their
    // arrival.
    View::performWithoutAnimation([&] {
        addSubview(bigView_);
        addSubview(removeButton_);
    });
    // Frames are set in the next layout pass.
    setNeedsLayout();
}

double TextCollectionCell::textHeight() const
{
    if (!label_ || label_->text().empty())
        return 0;
    return label_->sizeThatFits({0, 0}).height;
}

Size TextCollectionCell::arrangedSize(const View& view) const
{
    double h = textHeight();
    // Before setContent makes the width values, every icon and spacer measures 0 wide.
    auto width = [](const std::unique_ptr<LayoutValue>& v) { return v ? v->value() : 0.0; };
    if (&view == leftIcon_.get())
        return {width(leftIconWidth_), h};
    if (&view == rightIcon_.get())
        return {width(rightIconWidth_), h};
    if (&view == spaceLeftIcon_.get())
        return {width(spaceLeftWidth_), h};
    if (&view == spaceRightIcon_.get())
        return {width(spaceRightWidth_), h};
    if (label_ && &view == label_.get())
        return label_->text().empty() ? Size{0, 0} : label_->sizeThatFits({0, 0});
    // Any other arranged view keeps its current size.
    return view.bounds().size;
}

void TextCollectionCell::layoutSubviews()
{
    Rect b = bounds();
    if (treeBuilt_) {
        bigView_->setFrame(b);
        // Example: a chip 100 wide at the origin gives badge x = 100 − 10 = 90 and y = 0 + 9 − 18
        // = −9, so the badge spans 90…108 by −9…9 and overhangs the top-right corner.
        removeButton_->setFrame({b.maxX() - kBadgeInsetX, b.minY() + kBadgeDropY - kBadgeSize, kBadgeSize, kBadgeSize});
    }
    if (stackView_->superview() == bigView_.get()) {
        double h = textHeight();
        double w = stackView_->fittingSize().width;
        Rect body = bigView_->bounds();
        // Before the tree is built the body has no frame yet, so the chip's own size stands in.
        if (!treeBuilt_)
            body = {0, 0, b.width(), b.height()};
        // Centres the stack: a 100×27 body, a stack 60 wide and text 17 high give a frame at (20,
        // 5).
        stackView_->setFrame({body.midX() - w / 2, body.midY() - h / 2, w, h});
        stackView_->setNeedsLayout();
    }
}

void TextCollectionCell::setContent(std::shared_ptr<Label> label, const Picture& icon, bool left, bool right)
{
    label_ = std::move(label);
    // Only labels are taken out, so the previous item's label leaves while the icons and spacers
    // stay; they are gathered first so the arranged list is not changed while it is walked.
    std::vector<std::shared_ptr<View>> stale;
    for (const auto& v : stackView_->arrangedSubviews())
        if (dynamic_cast<Label*>(v.get()))
            stale.push_back(v);
    for (const auto& v : stale)
        v->removeFromSuperview();
    if (stackView_->superview() != bigView_.get())
        bigView_->addSubview(stackView_);
    stackView_->addArrangedSubview(leftIcon_);
    stackView_->addArrangedSubview(spaceLeftIcon_);
    if (label_) {
        label_->setUserInteractionEnabled(false);
        stackView_->addArrangedSubview(label_);
    }
    stackView_->addArrangedSubview(spaceRightIcon_);
    stackView_->addArrangedSubview(rightIcon_);

    double h = textHeight();
    // The width values are made once per chip; the sets below overwrite their start values
    // straight away.
    if (!didLoad_) {
        leftIconWidth_ = std::make_unique<LayoutValue>(this, "leftIconWidth", h);
        rightIconWidth_ = std::make_unique<LayoutValue>(this, "rightIconWidth", h);
        spaceLeftWidth_ = std::make_unique<LayoutValue>(this, "spaceLeftWidth", 0);
        spaceRightWidth_ = std::make_unique<LayoutValue>(this, "spaceRightWidth", 0);
        didLoad_ = true;
    }
    // A side that is off keeps whatever image it had; its zero width keeps it out of sight.
    if (left)
        leftIcon_->setImage(icon);
    if (right)
        rightIcon_->setImage(icon);
    // A reused chip may carry the other side's spacer; a side that is off has none.
    spaceLeftWidth_->set(left ? kIconSpacing : 0);
    spaceRightWidth_->set(right ? kIconSpacing : 0);
    leftIconWidth_->set(left ? h : 0);
    rightIconWidth_->set(right ? h : 0);
    setNeedsLayout();
}

void TextCollectionCell::setIconsVisible(bool visible, bool left, bool right)
{
    double h = textHeight();
    // Before setContent there are no width values, so only the fade runs.
    if (didLoad_) {
        chipAnimation([&] {
            // Example: visible, with only the left side on and text 17 high, gives a left width of
            // 17, a left spacer of 5 and 0 for both on the right.
            leftIconWidth_->set(visible && left ? h : 0);
            rightIconWidth_->set(visible && right ? h : 0);
            spaceLeftWidth_->set(visible && left ? kIconSpacing : 0);
            spaceRightWidth_->set(visible && right ? kIconSpacing : 0);
        });
    }
    View::animate(kIconFadeDuration, kIconFadeDelay, 1.0, 0, AnimationOptions{}, [&] {
        leftIcon_->setAlpha(visible ? 1 : 0);
        rightIcon_->setAlpha(visible ? 1 : 0);
    });
}

void TextCollectionCell::showRemoveButton()
{
    // Without a label there is no text colour to draw with, so the badge stays as it was.
    if (!label_)
        return;
    Color inside = label_->textColor();
    Color outside = chipTint_.value_or(Color::black());
    Picture insidePic = Icons::shared().named("SC-inside", Size{kBadgeInside.width(), kBadgeInside.height()}, 1);
    Picture timePic = Icons::shared().named("SC-time", Size{kBadgeCanvas, kBadgeCanvas}, 1);
    // The inner picture is drawn first and the outer one over it; a picture the icon set does not
    // return is skipped.
    Picture badge = Picture::draw({kBadgeCanvas, kBadgeCanvas}, 1, [&](cairo_t* cr) {
        if (!insidePic.isEmpty())
            tintedPicture(insidePic, inside).drawIn(cr, kBadgeInside);
        if (!timePic.isEmpty())
            tintedPicture(timePic, outside).drawIn(cr, {0, 0, kBadgeCanvas, kBadgeCanvas});
    });
    removeButton_->setImage(badge);
    removeButton_->setAlpha(1);
    removeButton_->setUserInteractionEnabled(true);
}

void TextCollectionCell::hideRemoveButton()
{
    removeButton_->setAlpha(0);
    removeButton_->setUserInteractionEnabled(false);
}

void TextCollectionCell::setChipColor(std::optional<Color> color, double radius, bool keepRadius)
{
    bigView_->setBackgroundColor(color);
    // keepRadius lets a caller change only the fill.
    if (!keepRadius)
        bigView_->layer().setCornerRadius(radius);
    bigView_->layer().setContinuousCorners(true);
}

void TextCollectionCell::setChipBorder(Color color, double width)
{
    bigView_->layer().setBorderColor(color);
    bigView_->layer().setBorderWidth(width);
}

void TextCollectionCell::setTextColor(std::optional<Color> color)
{
    if (label_)
        label_->setTextColor(color.value_or(defaultTextColor()));
}

void TextCollectionCell::setIconColor(std::optional<Color> color)
{
    iconColor_ = color;
    leftIcon_->setTintColor(color);
    rightIcon_->setTintColor(color);
}

void TextCollectionCell::setChipTint(std::optional<Color> tint)
{
    chipTint_ = tint;
    setTintColor(tint);
}

bool TextCollectionCell::pointInside(Point point, const Event* event)
{
    for (const auto& child : subviews()) {
        // Each child is asked in its own coordinates, through the inverse of its transform to this
        // layer.
        Point local = child->layer().model().toSuperlayer().inverted().apply(point);
        if (child->pointInside(local, event))
            return true;
    }
    // With no child claiming the point, the chip's own rule decides.
    return CollectionViewCell::pointInside(point, event);
}

} // namespace qm
