#pragma once
// Receives a tag collection's selection changes and the scrolling of its row of chips.

#include <vector>

namespace qm {

class TextCollection;
class UICollectionViewSpecial;

class TextCollectionDelegate {
public:
    virtual ~TextCollectionDelegate() = default;
    // The single selection changed, the collection was configured, or a chip was tapped
    // in multiple mode while selecting is off.
    virtual void singleSelected(int row, TextCollection& collection) { (void)row, (void)collection; }
    // The multiple selection changed or the collection was configured; rows ascending.
    virtual void multipleSelected(const std::vector<int>& rows, TextCollection& collection)
    {
        (void)rows, (void)collection;
    }
    virtual void collectionScrolled(UICollectionViewSpecial& list) { (void)list; }
};

} // namespace qm
