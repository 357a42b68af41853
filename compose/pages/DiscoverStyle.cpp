/*
 * Runs the style page. The page is data source and delegate of the grid and delegate of the search
 * field, and it keeps two records of the choice. picks_ holds chosen entries, read from
 * model->filter, in pick order, and keeps them through searches. model->multiIndexSelect holds the
 * grid rows of those picks that are visible, and selectionFollowsPicks rebuilds it after each
 * search. done posts the picks and closes, dismissal closes without posting, and selecting,
 * deselecting or clearing each end in refreshClearLabel so the pill shows the current count.
 */
#include "compose/pages/DiscoverStyle.h"

#include "app/Notifications.h"
#include "compose/pages/DiscoverPopPageCell.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Gestures.h"
#include "ui/styled/TapHighlight.h"

#include <algorithm>

namespace qm {

namespace {
// Each half of the Clear pill's flash (darken, then restore) takes 0.2 seconds; kRelayoutDuration
// times the relayout after the pill's text changes.
constexpr double kFlashDuration = 0.2;
constexpr double kRelayoutDuration = 0.25;

// Quick picks and a Clear right after them must not fall on a view that is still moving.
void spring(double seconds, const std::function<void()>& changes, std::function<void(bool)> completion = {})
{
    AnimationOptions options;
    options.allowUserInteraction = true;
    View::animate(seconds, 0, 1.0, 0, options, changes, std::move(completion));
}
} // namespace

// The style page's defaults: identifier "style", title "Styles" and its search placeholder.
DiscoverStyle::DiscoverStyle(std::shared_ptr<OptionList> model)
    : DiscoverStyle(std::move(model), "style", "Styles", "Search styles")
{
}

// A null list is replaced with one made from an empty set, so model is never null and every other
// method dereferences it without checking.
DiscoverStyle::DiscoverStyle(std::shared_ptr<OptionList> list, std::string identifier, std::string title,
                             std::string searchPlaceholder)
    : model(list ? std::move(list) : OptionList::create({}, 0)),
      identifier_(std::move(identifier)),
      title_(std::move(title)),
      searchPlaceholder_(std::move(searchPlaceholder))
{
}

DiscoverStyle::~DiscoverStyle() = default;

// Each accessor returns null until makeLayout has built the sheet, and again once the weakly held
// layout is gone.
CollectionView* DiscoverStyle::col() const
{
    auto* layout = styleLayout();
    return layout ? layout->col.get() : nullptr;
}

TextField* DiscoverStyle::search() const
{
    auto* layout = styleLayout();
    return layout ? layout->search.get() : nullptr;
}

Label* DiscoverStyle::clearText() const
{
    auto* layout = styleLayout();
    return layout ? layout->clearText.get() : nullptr;
}

// Zero picks give "Clear All"; three give "Clear All (3)".
std::string DiscoverStyle::clearTitle(size_t picked)
{
    if (picked == 0)
        return "Clear All";
    return "Clear All (" + std::to_string(picked) + ")";
}

std::shared_ptr<DiscoverPopPageLayout> DiscoverStyle::makeLayout()
{
    auto layout = std::make_shared<DiscoverStyleLayout>(identifier_, title_, searchPlaceholder_);
    layout_ = layout;
    return layout;
}

void DiscoverStyle::viewDidLoad()
{
    DiscoverPopPage::viewDidLoad();
    auto layout = layout_.lock();
    if (!layout)
        return;
    // The tap and search closures capture only a weak pointer, so the layout's recognizer does not
    // keep the page alive.
    auto self = std::static_pointer_cast<DiscoverStyle>(shared_from_this());
    std::weak_ptr<DiscoverStyle> weak = self;

    // A touch outside the search field ends its editing.
    layout->viewToDetect = {layout->search};
    layout->completion = endEditingOutside(std::weak_ptr<View>(layout));

    layout->col->registerCell<DiscoverPopPageCell>(DiscoverPopPageCell::kReuseIdentifier);
    layout->col->setDataSource(std::shared_ptr<CollectionViewDataSource>(self));
    layout->col->setDelegate(std::shared_ptr<CollectionViewDelegate>(self));
    layout->search->setDelegate(std::shared_ptr<TextInputDelegate>(self));
    // A tap on the pill calls clear with the tapped view as sender, only while both the page and
    // that view still exist.
    layout->clearBox->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
        auto page = weak.lock();
        if (page && g.view())
            page->clear(*g.view());
    }));

    // Every visit starts with everything shown and nothing picked.
    forgetPicks();
    showAllEntries();
    refreshClearLabel();
}

// Entry names in model->datas order, the list each search matches the query against.
std::vector<std::string> DiscoverStyle::names() const
{
    std::vector<std::string> all;
    all.reserve(model->datas.size());
    for (const auto& item : model->datas)
        all.push_back(item.name);
    return all;
}

void DiscoverStyle::showAllEntries()
{
    // An empty query with no completion, relying on the list answering before it returns, so the
    // reload below already sees every entry.
    model->search("", names(), {});
    if (auto* grid = col())
        grid->reloadData();
}

// Visible picks become selected rows in pick order, and hidden picks are skipped but stay in
// picks_. With picks_ {7, 2} and filter {2, 5, 7}, multiIndexSelect becomes {2, 0}, and the grid
// selects rows 2 and 0.
void DiscoverStyle::selectionFollowsPicks()
{
    model->multiIndexSelect.clear();
    for (int entry : picks_) {
        auto at = std::find(model->filter.begin(), model->filter.end(), entry);
        if (at != model->filter.end())
            model->multiIndexSelect.push_back(static_cast<int>(at - model->filter.begin()));
    }
    if (auto* grid = col())
        for (int row : model->multiIndexSelect)
            grid->selectItem({0, row});
}

void DiscoverStyle::forgetPicks()
{
    picks_.clear();
    model->multiIndexSelect.clear();
}

// The new title changes the pill's width, which layoutContent takes from the text size; the
// relayout runs inside a 0.25-second animation so the pill resizes smoothly.
void DiscoverStyle::refreshClearLabel()
{
    auto layout = layout_.lock();
    if (!layout)
        return;
    layout->clearText->setText(clearTitle(picks_.size()));
    spring(kRelayoutDuration, [&] {
        layout->setNeedsLayout();
        layout->layoutIfNeeded();
    });
}

void DiscoverStyle::done()
{
    // A page already closing ignores further Done taps.
    if (isClosing())
        return;
    // Picks hidden by a search still count: with every entry shown again, the picks are
    // rows of the whole list.
    showAllEntries();
    // The picks are copied in only after every entry shows again, when the list is posted; the
    // page forgets them after closing.
    model->multiIndexSelect = picks_;
    notes::post(notes::discoverStyle, notes::StyleList(model));
    closePage();
    forgetPicks();
}

// Closes first, then restores the full list and drops the picks; nothing is posted.
void DiscoverStyle::dismissal()
{
    if (isClosing())
        return;
    closePage();
    showAllEntries();
    forgetPicks();
}

// The pill darkens to Gray15, and when that finishes it goes back to Gray5; the completion holds
// the pill weakly, so the second half is skipped if the pill is gone. Visible selected cells
// deselect with animation, and any rows still selected afterwards deselect without it. forgetPicks
// then empties both records whatever the grid reported.
void DiscoverStyle::clear(View& sender)
{
    tapHighlight(sender);
    if (auto layout = layout_.lock()) {
        std::weak_ptr<View> box = layout->clearBox;
        spring(kFlashDuration, [&] { layout->clearBox->setBackgroundColor(paletteColor("Gray15")); },
               [box](bool) {
                   if (auto v = box.lock())
                       spring(kFlashDuration, [&] { v->setBackgroundColor(paletteColor("Gray5")); });
               });
        for (const auto& cell : layout->col->visibleCells())
            if (cell->isSelected())
                if (auto ip = layout->col->indexPath(*cell))
                    layout->col->deselectItem(*ip, true);
        for (const IndexPath& ip : layout->col->indexPathsForSelectedItems())
            layout->col->deselectItem(ip, false);
    }
    forgetPicks();
    refreshClearLabel();
}

int DiscoverStyle::numberOfItems(CollectionView&, int) { return static_cast<int>(model->trueDatas.size()); }

// Each cell gets the shared model and its row number and configures itself from them.
CellRef DiscoverStyle::cellForItem(CollectionView& cv, const IndexPath& ip)
{
    CellRef cell = cv.dequeueReusableCell(DiscoverPopPageCell::kReuseIdentifier, ip);
    if (auto option = std::dynamic_pointer_cast<DiscoverPopPageCell>(cell)) {
        option->model = model;
        option->configure(ip.item);
    }
    return cell;
}

// Rows outside model->filter are ignored. With filter {2, 5, 7}, tapping row 1 adds entry 5 to
// picks_ and row 1 to multiIndexSelect.
void DiscoverStyle::didSelectItem(CollectionView&, const IndexPath& ip)
{
    if (ip.item < 0 || static_cast<size_t>(ip.item) >= model->filter.size())
        return;
    picks_.push_back(model->filter[static_cast<size_t>(ip.item)]);
    model->multiIndexSelect.push_back(ip.item);
    refreshClearLabel();
}

// Every copy of the entry leaves picks_ and every copy of the row leaves multiIndexSelect; the row
// is removed even when it lies outside the filter.
void DiscoverStyle::didDeselectItem(CollectionView&, const IndexPath& ip)
{
    if (ip.item >= 0 && static_cast<size_t>(ip.item) < model->filter.size()) {
        const int entry = model->filter[static_cast<size_t>(ip.item)];
        std::erase(picks_, entry);
    }
    std::erase(model->multiIndexSelect, ip.item);
    refreshClearLabel();
}

// Every item has the same size, taken from the grid's current width.
std::optional<Size> DiscoverStyle::sizeForItem(CollectionView& cv, const IndexPath&)
{
    return DiscoverStyleLayout::itemSize(cv.bounds().size.width);
}

void DiscoverStyle::textInputDidChange(TextInputView& input)
{
    std::weak_ptr<DiscoverStyle> weak = std::static_pointer_cast<DiscoverStyle>(shared_from_this());
    // The result may come later through the completion: it is dropped once the page is gone or
    // closing; otherwise the grid reloads and the visible picks are selected again.
    model->search(input.text(), names(), [weak] {
        auto page = weak.lock();
        if (!page || page->isClosing())
            return;
        if (auto* grid = page->col())
            grid->reloadData();
        page->selectionFollowsPicks();
    });
}

} // namespace qm
