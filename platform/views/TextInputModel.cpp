/*
 * Keeps the committed text, a selection as anchor and caret byte offsets, and an input method's
 * composition held apart in `marked_`. Every user edit ends in `replace`, which snaps the range to
 * character boundaries, turns line breaks into spaces for single-line use, and asks
 * `shouldChange`. It then collapses the selection after the new text and fires `didChange`, then
 * `didChangeSelection` if an end moved. A composition reaches the text only through `unmarkText`.
 * Movement goes through `setSelection`, which snaps both ends and reports only a real move.
 */
#include "platform/views/TextInputModel.h"

#include "platform/foundation/Graphemes.h"

#include <algorithm>

namespace qm {

void TextInputModel::setText(std::string text)
{
    text_ = std::move(text);
    marked_.clear();
    // The composition is dropped and both ends collapse at the end, with no callback fired.
    anchor_ = caret_ = text_.size();
}

TextRange TextInputModel::selectedRange() const
{
    size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return {a, b - a};
}

std::string TextInputModel::selectedText() const
{
    TextRange r = selectedRange();
    return text_.substr(r.location, r.length);
}

size_t TextInputModel::snap(size_t offset) const
{
    // Offsets at or past the end clamp to the length, so the boundary search below only sees
    // offsets inside the text.
    if (offset >= text_.size())
        return text_.size();
    // An offset inside a character moves to that character's start.
    auto bounds = graphemeBoundaries(text_);
    // `upper_bound` finds the first boundary after `offset`, and the one before it starts the
    // character. For example, with boundaries {0,1,3,4} and offset 2, it points at 3, so the
    // result is 1.
    auto it = std::upper_bound(bounds.begin(), bounds.end(), offset);
    return *(it - 1);
}

void TextInputModel::setSelection(size_t anchor, size_t caret, bool report)
{
    anchor = snap(anchor);
    caret = snap(caret);
    // When neither snapped end changed, nothing is stored and nothing is reported.
    if (anchor == anchor_ && caret == caret_)
        return;
    anchor_ = anchor;
    caret_ = caret;
    if (report && didChangeSelection)
        didChangeSelection();
}

void TextInputModel::select(size_t anchor, size_t caret) { setSelection(anchor, caret, true); }

std::string TextInputModel::clean(std::string text) const
{
    if (singleLine_) {
        // "\r\n" becomes one space.
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // The `\r` of a pair is skipped so the following `\n` alone becomes the space:
            // "a\r\nb" gives "a b". A lone `\r` or `\n` still becomes one space each.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            out.push_back(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
        }
        return out;
    }
    return text;
}

bool TextInputModel::replace(TextRange range, std::string text)
{
    // The start snaps back to its character's start. The end snaps back too, then moves forward if
    // that left part of a character. For "aéb" (é is bytes 1–2) and range {0,2}: a=0, the end
    // snaps to 1, 1<2 moves it to 3, and "aé" is replaced.
    size_t a = snap(std::min(range.location, text_.size()));
    size_t b = std::max(a, snap(std::min(range.end(), text_.size())));
    if (b < std::min(range.end(), text_.size()))
        b = nextGraphemeBoundary(text_, b); // a range ending inside a character takes all of it
    text = clean(std::move(text));
    TextRange r{a, b - a};
    // An empty range with empty text changes nothing, so `shouldChange` is not even asked.
    if (r.length == 0 && text.empty())
        return false;
    if (shouldChange && !shouldChange(r, text))
        return false;
    text_.replace(r.location, r.length, text);
    // Both ends collapse just after the inserted text; `moved` decides whether a selection report
    // follows `didChange`.
    size_t caret = r.location + text.size();
    bool moved = anchor_ != caret || caret_ != caret;
    anchor_ = caret_ = caret;
    if (didChange)
        didChange();
    if (moved && didChangeSelection)
        didChangeSelection();
    return true;
}

bool TextInputModel::insertText(std::string text)
{
    // Typing commits any composition in the same step.
    marked_.clear();
    return replace(selectedRange(), std::move(text));
}

bool TextInputModel::deleteBackward()
{
    if (hasMarkedText()) {
        // During a composition, Backspace trims its last character and leaves the committed text
        // alone, so it answers false.
        setMarkedText(std::string(marked_.substr(0, previousGraphemeBoundary(marked_, marked_.size()))));
        return false;
    }
    if (hasSelection())
        return replace(selectedRange(), {});
    if (caret_ == 0)
        return false;
    size_t start = previousGraphemeBoundary(text_, caret_);
    return replace({start, caret_ - start}, {});
}

bool TextInputModel::deleteForward()
{
    if (hasSelection())
        return replace(selectedRange(), {});
    if (caret_ >= text_.size())
        return false;
    size_t end = nextGraphemeBoundary(text_, caret_);
    return replace({caret_, end - caret_}, {});
}

void TextInputModel::moveLeft(bool extend)
{
    if (!extend && hasSelection()) {
        size_t s = selectedRange().location;
        // Without `extend`, Left collapses a selection to its start and moves no further.
        return setSelection(s, s, true);
    }
    size_t c = caret_ == 0 ? 0 : previousGraphemeBoundary(text_, caret_);
    setSelection(extend ? anchor_ : c, c, true);
}

void TextInputModel::moveRight(bool extend)
{
    if (!extend && hasSelection()) {
        size_t e = selectedRange().end();
        return setSelection(e, e, true);
    }
    size_t c = caret_ >= text_.size() ? text_.size() : nextGraphemeBoundary(text_, caret_);
    setSelection(extend ? anchor_ : c, c, true);
}

void TextInputModel::moveTo(size_t offset, bool extend)
{
    size_t c = snap(offset);
    setSelection(extend ? anchor_ : c, c, true);
}

void TextInputModel::setMarkedText(std::string text) { marked_ = clean(std::move(text)); }

bool TextInputModel::unmarkText()
{
    if (marked_.empty())
        return false;
    // Cleared after the move so `hasMarkedText()` is false while `replace` runs its callbacks. The
    // composition is gone even if `shouldChange` refuses it.
    std::string m = std::move(marked_);
    marked_.clear();
    return replace(selectedRange(), std::move(m));
}

std::string TextInputModel::displayText() const
{
    if (marked_.empty())
        return text_;
    TextRange r = selectedRange();
    std::string s = text_;
    // Only this copy has the selection replaced by the composition; `text_` is untouched.
    s.replace(r.location, r.length, marked_);
    return s;
}

TextRange TextInputModel::markedRange() const
{
    // Without a composition, the range is empty at the caret.
    if (marked_.empty())
        return {caret_, 0};
    return {selectedRange().location, marked_.size()};
}

} // namespace qm
