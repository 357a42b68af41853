/*
 * Shows a horizontally scrolling row of text chips with optional icons through an inner collection
 * view, fed by ListAdapter. setItems builds one label per item and pads the icons. configure sets
 * the mode, pick style and selection, tells the delegate, and attaches the adapter; only then does
 * the list ask back for counts, sizes and cells. willDisplay styles each chip and installs a tap
 * handler that removes the chip, picks one, or toggles one. A selector view behind the list acts
 * as the sliding highlight and follows scrolling.
 */
#include "ui/tags/TextCollection.h"

#include "ui/touch/TouchRouting.h"

#include "platform/graphics/FontTable.h"
#include "platform/graphics/Icons.h"
#include "platform/graphics/Text.h"
#include "platform/views/FlowLayout.h"

#include <algorithm>

namespace qm {

// Answers the inner list for the control; the control owns it, the list holds it weakly.
class TextCollection::ListAdapter : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    explicit ListAdapter(TextCollection* owner) : owner_(owner) {}

    int numberOfItems(CollectionView&, int) override { return owner_->numberOfItems(); }
    CellRef cellForItem(CollectionView&, const IndexPath& ip) override { return owner_->cellForItem(ip); }
    void willDisplayCell(CollectionView&, CollectionViewCell& cell, const IndexPath& ip) override
    {
        if (auto* chip = dynamic_cast<TextCollectionCell*>(&cell))
            owner_->willDisplay(*chip, ip);
    }
    std::optional<Size> sizeForItem(CollectionView&, const IndexPath& ip) override { return owner_->sizeForItem(ip.item); }
    std::optional<double> minimumLineSpacing(CollectionView&, int) override { return owner_->minimumLineSpacing(); }
    void scrollViewWillBeginDragging(ScrollView&) override { owner_->scrollWillBeginDragging(); }
    void scrollViewDidScroll(ScrollView&) override { owner_->scrollDidScroll(); }

private:
    TextCollection* owner_; // back-reference
};

namespace {

constexpr double kListInsetSide = 20;

bool contains(const std::vector<IndexPath>& list, const IndexPath& ip)
{
    return std::find(list.begin(), list.end(), ip) != list.end();
}

} // namespace

TextCollection::TextCollection() : TextCollection(Rect{}) {}

TextCollection::TextCollection(const Rect& frame)
    : View(frame), collectionView_(std::make_shared<UICollectionViewSpecial>(Rect{}, nullptr)),
      selecterView_(std::make_shared<View>()), strokeColorPositive_(Color::black()),
      strokeColorNegative_(Color::white(0.5)), itemColorPositive_(Color::black()), itemColorNegative_(Color::white(0.5)),
      font_(FontTable::shared().system(12, Font::Weight::Bold)), adapter_(std::make_shared<ListAdapter>(this))
{
    auto flow = std::make_shared<FlowLayout>();
    flow->scrollDirection = FlowLayout::ScrollDirection::Horizontal;
    // The spacing is copied into the flow only once, and this flow does not follow later changes
    // to minimumLineSpacing_.
    flow->minimumLineSpacing = minimumLineSpacing_;
    collectionView_->setLayout(flow);
    collectionView_->showsHorizontalScrollIndicator = false;
    collectionView_->showsVerticalScrollIndicator = false;
    collectionView_->setContentInset({0, kListInsetSide, 0, kListInsetSide});
    // At rest the first chip sits just inside the left inset.
    collectionView_->setContentOffset({-kListInsetSide, 0});
    collectionView_->registerCell<TextCollectionCell>(kCellIdentifier);
}

TextCollection::~TextCollection() = default;

// --- content and selection ---

void TextCollection::setItems(std::vector<std::string> items, std::vector<Picture> icons, std::vector<Font> fonts)
{
    items_ = std::move(items);
    reload();
    iconItems_ = std::move(icons);
    fontItems_ = std::move(fonts);
    labelItems_.clear();
    labelItems_.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        auto label = std::make_shared<Label>();
        label->setText(items_[i]);
        // Rows without a font of their own use font_. With 3 items and 1 font, rows 1 and 2 take
        // font_.
        label->setFont(fontFor(i));
        label->setTextColor(TextCollectionCell::defaultTextColor());
        label->setUserInteractionEnabled(false);
        labelItems_.push_back(std::move(label));
    }
    // Every label gets an icon at the same index. With 3 items and 1 icon, two default icons are
    // appended; icons beyond the labels stay.
    while (iconItems_.size() < labelItems_.size())
        iconItems_.push_back(iconNamed(kDefaultIconName));
    reload();
}

void TextCollection::configure(CollectionMode mode, CollectionPickStyle pickStyle, IndexPath singleIndex,
                               std::vector<IndexPath> multipleIndex)
{
    // The delegate hears the starting single and multiple selections at once, in either mode,
    // before the list is attached.
    collectionMode_ = mode;
    collectionPickStyle_ = pickStyle;
    singleIndex_ = singleIndex;
    if (auto d = delegate_.lock())
        d->singleSelected(singleIndex_.item, *this);
    multipleIndex_ = std::move(multipleIndex);
    if (auto d = delegate_.lock())
        d->multipleSelected(multipleRows(), *this);
    // The adapter is attached only here, so the list asks for counts and cells only after
    // configure.
    collectionView_->setDataSource(adapter_);
    collectionView_->setDelegate(adapter_);
    reload();
}

void TextCollection::applyContentOffset() { collectionView_->setContentOffset(contentOffset_); }

// Keeps the order of multipleIndex_ and drops the sections.
std::vector<int> TextCollection::multipleRows() const
{
    std::vector<int> rows;
    rows.reserve(multipleIndex_.size());
    for (const auto& ip : multipleIndex_)
        rows.push_back(ip.item);
    return rows;
}

const Font& TextCollection::fontFor(size_t row) const { return row < fontItems_.size() ? fontItems_[row] : font_; }

void TextCollection::reload()
{
    collectionView_->reloadData();
    setNeedsLayout();
}

// With no corner radius set, a height of 32 gives a radius of 16, which is a full pill.
double TextCollection::chipRadius() const { return cellCornerRadius_ > 0 ? cellCornerRadius_ : height_ / 2; }

// --- properties ---

namespace {
// Keeps a list that rests at its left edge resting there when the left inset changes.
void setListInset(ScrollView& list, EdgeInsets insets)
{
    // The test is exact. With a left inset of 20, only an offset of −20 counts as resting at the
    // edge; any scrolled offset is kept as it is.
    bool atLeftEdge = list.contentOffset().x == -list.contentInset().left;
    list.setContentInset(insets);
    if (atLeftEdge)
        list.setContentOffset({-insets.left, list.contentOffset().y});
}
} // namespace

void TextCollection::setInsetTL(Point inset)
{
    // insetTL_.x sets the left inset and .y the right inset, while setInsetRB sets the right inset
    // from its x, so whichever setter runs last decides the right inset.
    insetTL_ = inset;
    EdgeInsets in = collectionView_->contentInset();
    in.left = inset.x;
    in.right = inset.y;
    setListInset(*collectionView_, in);
}

void TextCollection::setInsetRB(Point inset)
{
    insetRB_ = inset;
    EdgeInsets in = collectionView_->contentInset();
    in.right = inset.x;
    in.bottom = inset.y;
    setListInset(*collectionView_, in);
}

// Each setter stores its value and reloads, so every visible chip is restyled through willDisplay;
// no setter checks whether the value changed.
#define QM_RELOADING_SETTER(Name, field, Type) \
    void TextCollection::Name(Type value)      \
    {                                          \
        field = std::move(value);              \
        reload();                              \
    }

QM_RELOADING_SETTER(setHasIconPositiveOnly, hasIconPositiveOnly_, bool)
QM_RELOADING_SETTER(setHasLeftIcon, hasLeftIcon_, bool)
QM_RELOADING_SETTER(setHasRightIcon, hasRightIcon_, bool)
QM_RELOADING_SETTER(setCellWidth, cellWidth_, double)
QM_RELOADING_SETTER(setHeight, height_, double)
QM_RELOADING_SETTER(setStrokeWidth, strokeWidth_, double)
QM_RELOADING_SETTER(setStrokeColorPositive, strokeColorPositive_, Color)
QM_RELOADING_SETTER(setStrokeColorNegative, strokeColorNegative_, Color)
QM_RELOADING_SETTER(setCellHugSpace, cellHugSpace_, double)
QM_RELOADING_SETTER(setCellCornerRadius, cellCornerRadius_, double)
QM_RELOADING_SETTER(setMinimumLineSpacing, minimumLineSpacing_, double)
QM_RELOADING_SETTER(setItemColorPositive, itemColorPositive_, Color)
QM_RELOADING_SETTER(setItemColorNegative, itemColorNegative_, Color)
QM_RELOADING_SETTER(setDeleteBColor, deleteBColor_, std::optional<Color>)
QM_RELOADING_SETTER(setTintColorPositive, tintColorPositive_, std::optional<Color>)
QM_RELOADING_SETTER(setTintColorNegative, tintColorNegative_, std::optional<Color>)
QM_RELOADING_SETTER(setFont, font_, Font)

#undef QM_RELOADING_SETTER

// --- view tree ---

void TextCollection::draw(const Rect&)
{
    if (didLoad_)
        return;
    // layoutSubviews does nothing until this flag is set.
    didLoad_ = true;
    // Remove badges hang over the list's edges.
    collectionView_->setClipsToBounds(false);
    // The selector is added before the list so it sits behind the chips as their highlight, and
    // both appear without animating in.
    View::performWithoutAnimation([&] {
        addSubview(selecterView_);
        addSubview(collectionView_);
    });
    setNeedsLayout();
}

bool TextCollection::pointInside(Point point, const Event* event)
{
    // A point outside the bounds still counts when pointInsideAny finds it in a subview, as with
    // badges that hang over the edges.
    return View::pointInside(point, event) || pointInsideAny(subviews(), point, event, kVisibleAlpha);
}

void TextCollection::layoutSubviews()
{
    if (!didLoad_)
        return;
    Rect b = bounds();
    // A bounds height of 60 with height_ 40 puts the list at y 10, centred vertically.
    Rect list{0, (b.height() - height_) / 2, b.width(), height_};
    if (collectionView_->frame() != list)
        collectionView_->setFrame(list);
}

// --- list callbacks ---

int TextCollection::numberOfItems()
{
    // Runs on each reload and restyles as it goes. In highlight style the control's background
    // shows the unselected colour, its own height is forced to height_, and the selector is moved.
    setBackgroundColor(collectionPickStyle_ == CollectionPickStyle::highlight ? std::optional(itemColorNegative_)
                                                                               : std::optional(Color::clear()));
    collectionView_->setBackgroundColor(Color::clear());
    Rect f = frame();
    if (f.size.height != height_) {
        f.size.height = height_;
        setFrame(f);
    }
    Rect list = collectionView_->frame();
    Rect h = selecterView_->frame();
    // Only the selector's position changes here, to the list's origin plus kHighlightInset;
    // moveHighlight gives it its size.
    selecterView_->setFrame({list.x() + kHighlightInset, list.y() + kHighlightInset, h.width(), h.height()});
    return int(items_.size());
}

CellRef TextCollection::cellForItem(const IndexPath& ip) { return collectionView_->dequeueReusableCell(kCellIdentifier, ip); }

Size TextCollection::sizeForItem(int row) const
{
    // A fixed cell width skips measuring for every row.
    if (cellWidth_ > 0)
        return {cellWidth_, height_};
    // Rows outside the labels or items get kFallbackChipWidth.
    if (row < 0 || size_t(row) >= labelItems_.size() || size_t(row) >= items_.size())
        return {kFallbackChipWidth, height_};
    Size text = Text::measure(items_[size_t(row)], TextAttributes{.font = fontFor(size_t(row))});
    // Each icon is treated as a square of the text's height. Text 50×14 with cellHugSpace_ 10 and
    // a left icon measures 50 + 20 + 14 + kIconSpacing.
    double w = text.width + 2 * cellHugSpace_;
    if (hasLeftIcon_)
        w += text.height + TextCollectionCell::kIconSpacing;
    if (hasRightIcon_)
        w += text.height + TextCollectionCell::kIconSpacing;
    return {w, height_};
}

void TextCollection::willDisplay(TextCollectionCell& cell, const IndexPath& ip)
{
    // A negative item is read as row 0.
    const size_t i = size_t(std::max(0, ip.item));
    if (i < labelItems_.size() && i < iconItems_.size())
        cell.setContent(labelItems_[i], iconItems_[i], hasLeftIcon_, hasRightIcon_);
    cell.hideRemoveButton();
    const double r = chipRadius();
    std::weak_ptr<View> weakSelf = weak_from_this();
    // Builds a tap handler that calls the given member on the control through a weak pointer, so
    // chips never keep the control alive.
    auto handler = [weakSelf](void (TextCollection::*tap)(TextCollectionCell&)) {
        return [weakSelf, tap](TextCollectionCell& chip, GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<TextCollection>(weakSelf.lock()))
                ((*self).*tap)(chip);
        };
    };

    // In sort mode every chip has the same fill and shows its remove badge, and a tap removes it.
    // The icon colour still shows whether the chip is in multipleIndex_. This branch returns
    // before any pick style applies.
    if (collectionMode_ == CollectionMode::sort) {
        cell.setTextColor(tintColorPositive_);
        cell.setIconColor(contains(multipleIndex_, ip) ? tintColorPositive_ : tintColorNegative_);
        cell.setChipColor(itemColorPositive_, r);
        cell.setChipBorder(Color::clear(), 0);
        cell.setChipTint(deleteBColor_);
        cell.showRemoveButton();
        cell.setTapHandler([weakSelf](TextCollectionCell& chip, GestureRecognizer& tap) {
            if (auto self = std::static_pointer_cast<TextCollection>(weakSelf.lock()))
                self->removeCell(chip, tap.location(&chip));
        });
        return;
    }

    const bool single = collectionMode_ == CollectionMode::single;
    // Single mode compares with singleIndex_; other modes test membership in multipleIndex_.
    const bool selected = single ? ip == singleIndex_ : contains(multipleIndex_, ip);
    cell.setContentColor(selected ? tintColorPositive_ : tintColorNegative_);
    switch (collectionPickStyle_) {
    case CollectionPickStyle::split:
        cell.setChipColor(selected ? itemColorPositive_ : itemColorNegative_, r);
        cell.setChipBorder(Color::clear(), 0);
        break;
    case CollectionPickStyle::highlight:
        // In single mode the chips stay clear and the selector behind them shows the pick, so the
        // selected chip pulls the highlight to itself as it appears.
        cell.setChipColor(selected && !single ? itemColorPositive_ : Color::clear(), r);
        cell.setChipBorder(Color::clear(), 0);
        if (selected && single)
            moveHighlight(cell);
        break;
    case CollectionPickStyle::stroke:
        cell.setChipColor(itemColorNegative_, r);
        cell.setChipBorder(selected ? strokeColorPositive_ : strokeColorNegative_, strokeWidth_);
        break;
    }
    cell.setTapHandler(handler(single ? &TextCollection::selectSingleCell : &TextCollection::selectMultipleCell));
    // With hasIconPositiveOnly_, unselected chips hide their icons.
    if (hasIconPositiveOnly_ && !selected)
        cell.setIconsVisible(false, false, false);
    else
        cell.setIconsVisible(true, hasLeftIcon_, hasRightIcon_);
}

void TextCollection::scrollWillBeginDragging()
{
    // Records where the selector and the list stood when the drag began. If beginLead_ is 30 and
    // the offset moves from −20 to 40, scrollDidScroll puts the selector at −30.
    beginLead_ = selecterView_->frame().x();
    beginOffsetX_ = collectionView_->contentOffset().x;
}

void TextCollection::scrollDidScroll()
{
    Rect f = selecterView_->frame();
    f.origin.x = beginLead_ - (collectionView_->contentOffset().x - beginOffsetX_);
    selecterView_->setFrame(f);
    // The delegate hears every scroll step, not just drags.
    if (auto d = delegate_.lock())
        d->collectionScrolled(*collectionView_);
}

// --- chip looks ---

void TextCollection::markSelected(TextCollectionCell& cell)
{
    cell.setContentColor(tintColorPositive_);
    switch (collectionPickStyle_) {
    case CollectionPickStyle::split:
        cell.setChipColor(itemColorPositive_, chipRadius());
        break;
    case CollectionPickStyle::highlight:
        // In single mode the sliding highlight shows the selection instead.
        cell.setChipColor(collectionMode_ == CollectionMode::single ? Color::clear() : itemColorPositive_, chipRadius());
        break;
    case CollectionPickStyle::stroke:
        cell.setChipBorder(strokeColorPositive_, strokeWidth_);
        break;
    }
    cell.setIconsVisible(true, hasLeftIcon_, hasRightIcon_);
}

void TextCollection::markUnselected(TextCollectionCell& cell)
{
    cell.setContentColor(tintColorNegative_);
    switch (collectionPickStyle_) {
    case CollectionPickStyle::split:
        cell.setChipColor(itemColorNegative_, chipRadius());
        break;
    case CollectionPickStyle::highlight:
        // In highlight style an unselected chip is clear in either mode.
        cell.setChipColor(Color::clear(), chipRadius());
        break;
    case CollectionPickStyle::stroke:
        cell.setChipBorder(strokeColorNegative_, strokeWidth_);
        break;
    }
    if (hasIconPositiveOnly_)
        cell.setIconsVisible(false, false, false);
    else
        cell.setIconsVisible(true, hasLeftIcon_, hasRightIcon_);
}

void TextCollection::moveHighlight(const TextCollectionCell& cell)
{
    // With no corner radius set, the radius shrinks by the inset so the inset highlight stays a
    // pill: height_ 40 and an inset of 4 give 16.
    const double r2 = cellCornerRadius_ > 0 ? cellCornerRadius_ : height_ / 2 - kHighlightInset;
    const double offsetX = collectionView_->contentOffset().x;
    Rect f = selecterView_->frame();
    // Subtracting the offset turns the cell's content x into this view's x. The width loses one
    // inset per side, and y is kept.
    f = {cell.frame().x() - offsetX + kHighlightInset, f.y(), cell.frame().width() - 2 * kHighlightInset,
         height_ - 2 * kHighlightInset};
    // Only the frame animates; the colour and corner radius below are set without animation.
    TextCollectionCell::chipAnimation([&] {
        selecterView_->setFrame(f);
        selecterView_->layoutIfNeeded();
    });
    selecterView_->setBackgroundColor(collectionPickStyle_ == CollectionPickStyle::highlight
                                          ? std::optional(itemColorPositive_)
                                          : std::optional(Color::clear()));
    selecterView_->layer().setCornerRadius(r2);
    selecterView_->layer().setContinuousCorners(true);
    // Scrolling moves the highlight relative to where it was put last, not to where it
    // stood when the last drag began.
    beginLead_ = f.x();
    beginOffsetX_ = offsetX;
}

// --- taps ---

void TextCollection::removeCell(TextCollectionCell& cell, Point locationInCell)
{
    ImageView& badge = *cell.removeButton();
    // A tap counts only when it lands on the remove badge and the badge takes interaction; taps
    // elsewhere on the chip do nothing.
    if (!badge.isUserInteractionEnabled() || !badge.pointInside(cell.convert(locationInCell, &badge), nullptr))
        return;
    auto ip = collectionView_->indexPath(cell);
    if (!ip)
        return;
    const size_t row = size_t(ip->item);
    if (row >= items_.size())
        return;
    // Holds the control for the rest of the call in case a callback drops the last other
    // reference.
    auto keep = shared_from_this();
    collectionView_->performBatchUpdates([&] {
        // Every per-item array loses the same row inside the batch, so indexes stay aligned with
        // the list after deleteItems.
        items_.erase(items_.begin() + long(row));
        if (row < labelItems_.size())
            labelItems_.erase(labelItems_.begin() + long(row));
        if (row < iconItems_.size())
            iconItems_.erase(iconItems_.begin() + long(row));
        // The fonts are per item too; leaving this one would measure later chips in the
        // fonts of their neighbours.
        if (row < fontItems_.size())
            fontItems_.erase(fontItems_.begin() + long(row));
        collectionView_->deleteItems({*ip});
    });
}

void TextCollection::selectSingleCell(TextCollectionCell& cell)
{
    auto ip = collectionView_->indexPath(cell);
    // Tapping the chip that is already chosen does nothing.
    if (!ip || *ip == singleIndex_)
        return;
    auto keep = shared_from_this();
    TextCollectionCell::chipAnimation([&] {
        markSelected(cell);
        // The old chip is restyled only when the list returns a cell for it and that cell is not
        // the tapped one.
        if (auto old = std::dynamic_pointer_cast<TextCollectionCell>(collectionView_->cellForItem(singleIndex_));
            old && old.get() != &cell)
            markUnselected(*old);
        singleIndex_ = *ip;
        if (auto d = delegate_.lock())
            d->singleSelected(ip->item, *this);
        moveHighlight(cell);
    });
}

void TextCollection::selectMultipleCell(TextCollectionCell& cell)
{
    auto ip = collectionView_->indexPath(cell);
    if (!ip)
        return;
    auto keep = shared_from_this();
    // With selection off, a tap in multiple mode is reported as a single selection and changes
    // nothing.
    if (!canSelect_) {
        if (auto d = delegate_.lock())
            d->singleSelected(ip->item, *this);
        return;
    }
    TextCollectionCell::chipAnimation([&] {
        if (auto it = std::find(multipleIndex_.begin(), multipleIndex_.end(), *ip); it != multipleIndex_.end()) {
            multipleIndex_.erase(it);
            if (auto d = delegate_.lock())
                d->multipleSelected(multipleRows(), *this);
            markUnselected(cell);
        } else {
            multipleIndex_.push_back(*ip);
            // Sorting keeps multipleRows ascending. With {1, 4} chosen, tapping 2 reports rows 1,
            // 2, 4, and the delegate hears this before the chip is restyled.
            std::sort(multipleIndex_.begin(), multipleIndex_.end());
            if (auto d = delegate_.lock())
                d->multipleSelected(multipleRows(), *this);
            markSelected(cell);
        }
    });
}

} // namespace qm
