/*
 * Builds one grid card: a rounded container holding an aspect-filled picture and a vertical stack
 * of labels, plus a round delete button with a white minus bar that starts out transparent. The
 * constructor styles the parts, the first drawing assembles the view tree and wires the button's
 * tap, and layoutSubviews places the picture above the label space the grid sets through
 * labelHeight. When deletion is enabled, a long press sends the grid into delete mode. A tap on
 * the button asks for confirmation in an alert, and a confirmed deletion posts
 * kImageCollectionDelete and removes the item within one batch update.
 */
#include "ui/grid/ImageCollectionCell.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Palette.h"
#include "platform/views/AlertController.h"
#include "platform/views/Gestures.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/StackView.h"
#include "ui/grid/ImageCollection.h"
#include "ui/touch/UIViewBiggerPoint.h"

namespace qm {

namespace {
constexpr double kCardRadius = 8;
constexpr double kPictureRadius = 6;
constexpr double kPictureMargin = 8;   // on the left, right and top of the picture
constexpr double kBelowPicture = 34;   // card height beyond picture and labels
constexpr double kLabelSide = 11;
constexpr double kLabelBottom = 15;
constexpr double kDeleteOverhang = 3;  // the button sits up and left of the card's corner
} // namespace

void ImageCollectionCell::animateCard(const std::function<void()>& changes)
{
    View::animate(0.25, 0, 1.0, 0, AnimationOptions{AnimationOptions::Curve::EaseInOut, true}, changes);
}

ImageCollectionCell::ImageCollectionCell()
    : container(std::make_shared<View>()), imgV(std::make_shared<ImageView>()), stack(std::make_shared<StackView>()),
      deleteB(std::make_shared<UIViewBiggerPoint>(Rect{0, 0, kDeleteButtonSize, kDeleteButtonSize}))
{
    container->layer().setCornerRadius(kCardRadius);
    container->setClipsToBounds(true);
    imgV->setContentMode(ContentMode::AspectFill);
    imgV->setClipsToBounds(true);
    imgV->layer().setCornerRadius(kPictureRadius);
    stack->setAxis(StackView::Axis::Vertical);
    stack->setDistribution(StackView::Distribution::Fill);
    // Labels take the height their lines need at the stack's width.
    StackView* s = stack.get();
    // The width is read when the stack measures, not when this closure is made, which is why
    // layoutSubviews gives the stack its width before asking for its fitting size.
    stack->measure = [s](const View& v) {
        double w = s->bounds().width();
        if (auto* label = dynamic_cast<const Label*>(&v))
            return Size{w, label->sizeThatFits({w, 0}).height};
        // Views other than labels keep their current height at the stack's width.
        return Size{w, v.bounds().height()};
    };

    deleteB->layer().setCornerRadius(kDeleteButtonSize / 2);
    deleteB->setBackgroundColor(paletteColor("Sub_Red"));
    deleteB->setAlpha(0);
    // The 12 by 2 bar is centred: on the 20-point button its origin is (4, 9).
    auto minus = std::make_shared<View>(Rect{(kDeleteButtonSize - 12) / 2, (kDeleteButtonSize - 2) / 2, 12, 2});
    minus->setBackgroundColor(Color::white());
    minus->layer().setCornerRadius(1);
    deleteB->addSubview(minus);
}

ImageCollectionCell::~ImageCollectionCell() = default;

void ImageCollectionCell::draw(const Rect&)
{
    // The tree is built only once, so the tap recogniser is added a single time however often the
    // card is drawn.
    if (treeBuilt_)
        return;
    treeBuilt_ = true;
    layer().setCornerRadius(kCardRadius);
    addSubview(container);
    container->addSubview(imgV);
    container->addSubview(stack);
    addSubview(deleteB);
    std::weak_ptr<View> weak = weak_from_this();
    deleteB->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<ImageCollectionCell>(weak.lock()))
            self->deleteAlert();
    }));
    setNeedsLayout();
}

void ImageCollectionCell::layoutSubviews()
{
    Rect b = bounds();
    container->setFrame(b);
    double w = b.width(), h = b.height();
    // Example: a 314-point card with labelHeight 28 gets a picture 314 - 34 - 28 = 252 tall, the
    // picture term of ImageCollection::itemSize.
    imgV->setFrame({kPictureMargin, kPictureMargin, w - 2 * kPictureMargin, h - kBelowPicture - labelHeight});
    double stackWidth = w - 2 * kLabelSide;
    stack->setFrame({kLabelSide, 0, stackWidth, 0}); // the width first: label heights depend on it
    double stackHeight = stack->fittingSize().height;
    // The stack is bottom-aligned: its top sits kLabelBottom plus its fitted height above the
    // card's bottom edge.
    stack->setFrame({kLabelSide, h - kLabelBottom - stackHeight, stackWidth, stackHeight});
    // The negative origin puts the button 3 points up and left of the card's top-left corner.
    deleteB->setFrame({-kDeleteOverhang, -kDeleteOverhang, kDeleteButtonSize, kDeleteButtonSize});
}

void ImageCollectionCell::setBackColor(Color color)
{
    backColor_ = color;
    container->setBackgroundColor(color);
}

void ImageCollectionCell::setEnableDelete(bool on)
{
    bool was = enableDelete_;
    enableDelete_ = on;
    if (on) {
        if (was) // sources set it on every configuration; one long press is enough
            return;
        std::weak_ptr<View> weak = weak_from_this();
        addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([weak](GestureRecognizer& g) {
            if (auto self = std::static_pointer_cast<ImageCollectionCell>(weak.lock()))
                self->longPress(g);
        }));
        return;
    }
    // Every long-press recogniser on the card is removed, including any not added here. The list
    // is copied before the removal.
    auto recognizers = gestureRecognizers();
    for (const auto& g : recognizers)
        if (dynamic_cast<LongPressGestureRecognizer*>(g.get()))
            removeGestureRecognizer(g.get());
    hideDeleteB();
}

void ImageCollectionCell::longPress(GestureRecognizer& recognizer)
{
    // Only the Began state acts, so one press enters delete mode once, not on every state change.
    if (recognizer.state() != GestureRecognizer::State::Began)
        return;
    if (auto grid = col.lock())
        grid->enterDeleteMode();
}

void ImageCollectionCell::hideDelete()
{
    if (auto grid = col.lock())
        grid->hideDelete();
}

void ImageCollectionCell::showDeleteB()
{
    animateCard([this] { deleteB->setAlpha(1); });
}

void ImageCollectionCell::hideDeleteB()
{
    animateCard([this] { deleteB->setAlpha(0); });
}

void ImageCollectionCell::deleteAlert()
{
    // Without an owning view controller there is nothing to present the alert on, and the tap does
    // nothing.
    ViewController* owner = owningViewController(this);
    if (!owner)
        return;
    auto alert = AlertController::make("Delete Art ?", "Are you sure want to delete this art");
    alert->addAction("Cancel", AlertAction::Style::Cancel);
    // The Delete action holds the card weakly. If the card is gone when Delete is tapped, nothing
    // is deleted.
    std::weak_ptr<View> weak = weak_from_this();
    alert->addAction("Delete", AlertAction::Style::Destructive, [weak](AlertAction&) {
        if (auto self = std::static_pointer_cast<ImageCollectionCell>(weak.lock()))
            self->deleteConfirmed();
    });
    owner->present(alert, true);
}

void ImageCollectionCell::deleteConfirmed()
{
    auto grid = col.lock();
    if (!grid)
        return;
    // A card the grid cannot place at an index path deletes nothing.
    auto indexPath = grid->indexPath(*this);
    if (!indexPath)
        return;
    // Observers drop the item (and lower the grid's count) before the grid removes it.
    grid->performBatchUpdates([&] {
        // The posted pair carries the row and whatever restoration identifier the content source
        // set in configureCell.
        NotificationCenter::defaultCenter().post(kImageCollectionDelete,
                                                 std::pair<int, std::string>(indexPath->item, restorationIdentifier()));
        grid->deleteItems({*indexPath});
    });
}

} // namespace qm
