#pragma once
// A reusable view for one item of a collection view: the collection view hands it out
// again for another item once it leaves the screen, after `prepareForReuse`.

#include "platform/views/View.h"

#include <string>

namespace qm {

class CollectionViewCell : public View {
public:
    using View::View;
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    // Clears per-item state before the cell shows another item.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    std::string reuseIdentifier_;
    bool selected_ = false;
};

using CellRef = std::shared_ptr<CollectionViewCell>;

} // namespace qm
