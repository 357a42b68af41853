/*
 * Implements a masonry grid that, on its first drawing, makes itself its own data source, delegate
 * and layout height delegate, and then builds each card from what the weakly held content source
 * returns. Card heights come from itemSize, which scales the source's picture size to the column
 * width. cellForItem fills the labels and the delete state, and the display callbacks apply the
 * delete button and paragraph style again. Delete mode sets onDeleteting, shows the button on
 * every visible card, and adds a named tap recogniser whose tap ends the mode through hideDelete.
 */
#include "ui/grid/ImageCollection.h"

#include "platform/graphics/Palette.h"
#include "platform/views/Gestures.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/StackView.h"
#include "ui/grid/ImageCollectionCell.h"

#include <cmath>

namespace qm {

// A null layout is replaced by a masonry layout, which draw configures later.
ImageCollection::ImageCollection(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : CollectionView(frame, layout ? std::move(layout) : std::make_shared<ImageCollectionLayout>())
{
    registerCell<ImageCollectionCell>(kCellIdentifier);
}

ImageCollection::~ImageCollection() = default;

std::shared_ptr<ImageCollection> ImageCollection::self()
{
    return std::static_pointer_cast<ImageCollection>(shared_from_this());
}

void ImageCollection::draw(const Rect& rect)
{
    CollectionView::draw(rect);
    // didLoad_ limits the wiring to one pass, although draw runs on every redraw.
    if (didLoad_)
        return;
    didLoad_ = true;
    auto me = self();
    setDataSource(me);
    setDelegate(me);
    // A layout of another type is left as given. Only a masonry layout gets two columns and this
    // grid as its height delegate, and columnsCount is set here apart from numberOfColumn, which
    // itemSize uses.
    if (auto* masonry = dynamic_cast<ImageCollectionLayout*>(&layout())) {
        masonry->columnsCount = 2;
        masonry->delegate = me;
    }
}

void ImageCollection::setTopInset(double inset)
{
    topInset_ = inset;
    setContentInset({inset, 0, 0, 0});
}

Size ImageCollection::itemSize(const IndexPath& indexPath)
{
    const double columns = numberOfColumn;
    // Example: a bounds width of 400 with 2 columns gives 400 / 2 - 4 * 1 - 60 = 136.
    const double w = bounds().width() / columns - 4 * (columns - 1) - 60;
    auto source = colDelegate.lock();
    // Without a content source, every card is a w by w square.
    if (!source)
        return {w, w};
    Size s = source->itemImageSize(*this, indexPath.item);
    // A picture without a usable size (one that failed to load) gets a square slot
    // instead of an infinite or undefined height.
    double ratio = s.width > 0 && std::isfinite(s.width) && s.height >= 0 && std::isfinite(s.height) ? s.height / s.width : 1;
    // Example: w 136 and a 100 by 150 picture give a ratio of 1.5, so the height is 28 + (168 *
    // 1.5 + 34) = 314.
    return {w, labelHeight + ((w + 32) * ratio + 34)};
}

int ImageCollection::numberOfItems(CollectionView&, int section) { return section == 0 ? numberOfItems_ : 0; }

CellRef ImageCollection::cellForItem(CollectionView&, const IndexPath& indexPath)
{
    CellRef cell = dequeueReusableCell(kCellIdentifier, indexPath);
    auto card = std::dynamic_pointer_cast<ImageCollectionCell>(cell);
    // A dequeued cell of another class is replaced by a plain, empty cell, so the grid still
    // receives a cell.
    if (!card)
        return std::make_shared<CollectionViewCell>();

    const int row = indexPath.item;
    std::vector<std::string> strings;
    if (auto source = colDelegate.lock()) {
        strings = source->itemLabels(*this, row);
        source->loadImage(*this, row, *card->imgV);
        source->configureCell(*this, row, *card);
    }
    // Labels are created once per card, as many as the first row's strings. Reused cards keep that
    // count.
    if (!card->didLoad) {
        for (size_t i = 0; i < strings.size(); ++i) {
            auto label = std::make_shared<Label>();
            label->setNumberOfLines(numberOfLabelLines);
            label->setTextColor(paletteColor("Label"));
            card->stack->addArrangedSubview(label);
            card->labels.push_back(label);
        }
        card->didLoad = true;
    }
    card->stack->setSpacing(labelLineSpacing);
    // The card reserves the room for text that its height was given; otherwise a grid with
    // taller labels would draw its text over the picture.
    if (card->labelHeight != labelHeight) {
        card->labelHeight = labelHeight;
        card->setNeedsLayout();
    }
    // This weak back-link is how the card's long press and delete button reach this grid.
    card->col = self();
    // A card configured during delete mode shows its button at once. Hiding it is left to
    // willDisplayCell.
    if (onDeleteting)
        card->showDeleteB();
    // The card's label count was fixed by its first row; a shorter list leaves the rest
    // empty rather than reading past its end.
    for (size_t i = 0; i < card->labels.size(); ++i) {
        card->labels[i]->setFont(fontCell);
        card->labels[i]->setText(i < strings.size() ? strings[i] : std::string());
    }
    card->setNeedsLayout();
    return card;
}

void ImageCollection::applyParagraphStyle(ImageCollectionCell& card) const
{
    for (const auto& label : card.labels) {
        // Labels without text keep their earlier line spacing and alignment.
        if (label->text().empty())
            continue;
        label->setLineSpacing(labelLineSpacing);
        label->setTextAlignment(textAlignment);
    }
}

void ImageCollection::willDisplayCell(CollectionView&, CollectionViewCell& cell, const IndexPath&)
{
    auto* card = dynamic_cast<ImageCollectionCell*>(&cell);
    if (!card)
        return;
    if (onDeleteting)
        card->showDeleteB();
    else
        card->hideDeleteB();
    applyParagraphStyle(*card);
}

void ImageCollection::didEndDisplayingCell(CollectionView&, CollectionViewCell& cell, const IndexPath&)
{
    if (auto* card = dynamic_cast<ImageCollectionCell*>(&cell))
        applyParagraphStyle(*card);
}

void ImageCollection::didSelectItem(CollectionView&, const IndexPath& indexPath)
{
    if (auto source = colDelegate.lock())
        source->itemSelected(*this, indexPath);
}

void ImageCollection::scrollViewDidScroll(ScrollView& scrollView)
{
    if (auto d = scrollDelegate.lock())
        d->scrollViewDidScroll(scrollView);
}

void ImageCollection::enterDeleteMode()
{
    onDeleteting = true;
    for (const auto& cell : visibleCells())
        if (auto* card = dynamic_cast<ImageCollectionCell*>(cell.get()))
            card->showDeleteB();
    // The recogniser captures the grid weakly, so it does not keep the grid alive.
    std::weak_ptr<View> weak = weak_from_this();
    auto hider = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto grid = std::static_pointer_cast<ImageCollection>(weak.lock()))
            grid->hideDelete();
    });
    // hideDelete finds the recogniser by this name. Each call here adds one more, and hideDelete
    // removes every recogniser that carries the name.
    hider->setName(kHiderName);
    addGestureRecognizer(hider);
}

void ImageCollection::hideDelete()
{
    onDeleteting = false;
    for (const auto& cell : visibleCells())
        if (auto* card = dynamic_cast<ImageCollectionCell*>(cell.get()))
            card->hideDeleteB();
    // auto takes a copy of the list, so removing recognisers does not change the sequence being
    // walked.
    auto recognizers = gestureRecognizers();
    for (const auto& g : recognizers)
        if (g->name() == kHiderName)
            removeGestureRecognizer(g.get());
}

} // namespace qm
