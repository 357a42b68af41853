#pragma once
// User-perceived characters (extended grapheme clusters) in UTF-8 text: what a person
// counts as one character, so limits and deletion never split an emoji or an accent.
// A byte that is not part of valid UTF-8 counts as a character of its own; text is never
// altered, so every offset refers to the caller's bytes.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qm {

size_t graphemeCount(std::string_view utf8);

// Byte offsets of every cluster boundary, from 0 to utf8.size() inclusive.
// An empty text gives {0}.
std::vector<size_t> graphemeBoundaries(std::string_view utf8);

// The clusters themselves, as views into `utf8`.
std::vector<std::string_view> graphemeClusters(std::string_view utf8);

// The first `count` clusters (all of the text when it has fewer).
std::string_view graphemePrefix(std::string_view utf8, size_t count);

// The nearest boundary strictly before / after `offset` (clamped to the text). An
// offset inside a cluster moves to that cluster's start / end. For deleting and moving
// the caret one character at a time.
size_t previousGraphemeBoundary(std::string_view utf8, size_t offset);
size_t nextGraphemeBoundary(std::string_view utf8, size_t offset);

} // namespace qm
