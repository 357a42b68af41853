#pragma once
// The position of an item in a sectioned list.

#include <compare>

namespace qm {

struct IndexPath {
    int section = 0;
    int item = 0;
    int row() const { return item; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

} // namespace qm
