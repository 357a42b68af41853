/*
 * Finds extended grapheme cluster boundaries in UTF-8 with utf8proc. A single walker decodes one
 * code point at a time and asks whether a break falls before it, carrying break state along the
 * text. Each public function is a callback over that walker that counts, collects or stops at the
 * boundary it needs.
 */
#include "platform/foundation/Graphemes.h"

#include <utf8proc.h>

namespace qm {
namespace {

// Calls `boundary(offset)` for every boundary after 0 (the last one is utf8.size()),
// until it answers false.
template <class F>
void forEachBoundary(std::string_view utf8, F&& boundary)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    const size_t size = utf8.size();
    utf8proc_int32_t previous = -1; // none: start of text or after a bad byte
    // Carried between calls so that rules spanning several code points, such as emoji sequences,
    // are judged as a whole.
    utf8proc_int32_t state = 0;
    size_t pos = 0;
    while (pos < size) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + pos, utf8proc_ssize_t(size - pos), &cp);
        if (length <= 0) {
            // A bad byte stands alone: a boundary before it (unless at a start
            // already) and after it, and the break state starts over.
            if (previous >= 0 && !boundary(pos))
                return;
            ++pos;
            if (pos < size && !boundary(pos))
                return;
            previous = -1;
            state = 0;
            continue;
        }
        // No break is asked for before the first code point, since the start of the text is never
        // reported.
        if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, cp, &state) && !boundary(pos))
            return;
        previous = cp;
        pos += size_t(length);
    }
    if (size > 0)
        boundary(size);
}

} // namespace

size_t graphemeCount(std::string_view utf8)
{
    size_t count = 0;
    forEachBoundary(utf8, [&](size_t) {
        ++count;
        return true;
    });
    return count;
}

std::vector<size_t> graphemeBoundaries(std::string_view utf8)
{
    // The walker never reports 0, so it is seeded here; an empty text gives {0}.
    std::vector<size_t> out{0};
    forEachBoundary(utf8, [&](size_t offset) {
        out.push_back(offset);
        return true;
    });
    return out;
}

std::vector<std::string_view> graphemeClusters(std::string_view utf8)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    forEachBoundary(utf8, [&](size_t offset) {
        out.push_back(utf8.substr(start, offset - start));
        start = offset;
        return true;
    });
    return out;
}

std::string_view graphemePrefix(std::string_view utf8, size_t count)
{
    size_t end = 0;
    size_t seen = 0;
    // Needed because the callback would otherwise record the first boundary before finding out
    // that none were wanted.
    if (count == 0)
        return utf8.substr(0, 0);
    forEachBoundary(utf8, [&](size_t offset) {
        end = offset;
        // For "aé" and count 1, the first boundary is 1, seen becomes 1, the walk stops and end is
        // 1.
        return ++seen < count;
    });
    return utf8.substr(0, end);
}

size_t previousGraphemeBoundary(std::string_view utf8, size_t offset)
{
    if (offset > utf8.size())
        offset = utf8.size();
    // Stays 0 when no reported boundary lies before offset, such as at offset 0.
    size_t before = 0;
    forEachBoundary(utf8, [&](size_t b) {
        if (b >= offset)
            return false;
        before = b;
        return true;
    });
    return before;
}

size_t nextGraphemeBoundary(std::string_view utf8, size_t offset)
{
    size_t after = utf8.size();
    forEachBoundary(utf8, [&](size_t b) {
        if (b > offset) {
            after = b;
            return false;
        }
        return true;
    });
    return after;
}

} // namespace qm
