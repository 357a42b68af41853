#pragma once
// The style page: a searchable grid of style keywords from which the user picks any
// number, in order. "Done" announces the picks ("discover.style") and the page forgets
// them; sending the page away otherwise drops them.

#include "compose/pages/DiscoverPopPage.h"
#include "compose/pages/DiscoverStyleLayout.h"
#include "platform/views/CollectionView.h"
#include "platform/views/TextInputView.h"
#include "service/DiscoverValue.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class DiscoverStyle : public DiscoverPopPage,
                      public CollectionViewDataSource,
                      public CollectionViewDelegate,
                      public TextInputDelegate {
public:
    using OptionList = Datas<DiscoverValue::StyleItem>;

    // `model` is the shared style list (Model.discover.styles).
    explicit DiscoverStyle(std::shared_ptr<OptionList> model);
    ~DiscoverStyle() override;

    // The page's option list; picks live in its multiIndexSelect (rows of the visible
    // entries, in pick order).
    const std::shared_ptr<OptionList> model;

    // The grid, the search field and the clear label (weak; none before the view loads).
    CollectionView* col() const;
    TextField* search() const;
    Label* clearText() const;

    // "Clear All", with " (n)" when n options are picked.
    static std::string clearTitle(size_t picked);

    // Posts the picks, closes, then forgets the picks.
    void done() override;
    // Closes and drops the picks without posting them.
    void dismissal() override;
    // Unpicks everything; `sender` flashes.
    void clear(View& sender);
    // The entries picked, in pick order, whether or not a search hides them now; indices
    // into model->datas.
    const std::vector<int>& picks() const { return picks_; }

    // --- grid ---
    int numberOfItems(CollectionView&, int section) override;
    CellRef cellForItem(CollectionView&, const IndexPath&) override;
    void didSelectItem(CollectionView&, const IndexPath&) override;
    void didDeselectItem(CollectionView&, const IndexPath&) override;
    std::optional<Size> sizeForItem(CollectionView&, const IndexPath&) override;

    // --- search field ---
    void textInputDidChange(TextInputView&) override;

protected:
    DiscoverStyle(std::shared_ptr<OptionList> model, std::string identifier, std::string title,
                  std::string searchPlaceholder);

    std::shared_ptr<DiscoverPopPageLayout> makeLayout() override;
    void viewDidLoad() override;

private:
    DiscoverStyleLayout* styleLayout() const { return layout_.lock().get(); }
    std::vector<std::string> names() const;
    // Shows every entry again (at once: an empty search answers before returning).
    void showAllEntries();
    // After a search: the picks that are visible become the selection, in pick order.
    void selectionFollowsPicks();
    void refreshClearLabel();
    void forgetPicks();

    std::string identifier_;
    std::string title_;
    std::string searchPlaceholder_;
    std::weak_ptr<DiscoverStyleLayout> layout_;
    std::vector<int> picks_;
};

} // namespace qm
