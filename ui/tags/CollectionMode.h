#pragma once
// How a tag collection treats taps and how it shows the chips that are selected.

namespace qm {

// A removable list, several chips on at once, or exactly one chip on.
enum class CollectionMode { sort, multiple, single };

// A selected chip is filled, has a highlight slide behind it, or gets a coloured border.
enum class CollectionPickStyle { split, highlight, stroke };

} // namespace qm
