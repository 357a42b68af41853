#pragma once
// The editing state of a text input, apart from any drawing: committed text, a selection
// whose ends always sit on user-perceived character boundaries, and the composition an
// input method is building. Every change a user makes goes through `shouldChange` first
// and is reported by `didChange`; setting the text from code reports nothing.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// A byte range of UTF-8 text.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextInputModel {
public:
    // Asked before a user edit replaces `range` with `replacement`; false refuses it.
    std::function<bool(TextRange range, const std::string& replacement)> shouldChange;
    std::function<void()> didChange;
    std::function<void()> didChangeSelection;

    const std::string& text() const { return text_; }
    // From code: no question, no report; the caret goes to the end.
    void setText(std::string text);

    // The selection as anchor (where it started) and caret (the moving end).
    size_t anchor() const { return anchor_; }
    size_t caret() const { return caret_; }
    TextRange selectedRange() const;
    bool hasSelection() const { return anchor_ != caret_; }
    std::string selectedText() const;
    // Snaps both ends to character boundaries; reports a selection change.
    void select(size_t anchor, size_t caret);
    void selectAll() { select(0, text_.size()); }

    // Single-line inputs turn line breaks typed or pasted into spaces.
    bool singleLine() const { return singleLine_; }
    void setSingleLine(bool on) { singleLine_ = on; }

    // --- user edits (each answers whether the text changed) ---
    // Replaces the selection (or the composition, when there is one) with `text`.
    bool insertText(std::string text);
    // Deletes the selection, else the character before the caret.
    bool deleteBackward();
    // Deletes the selection, else the character after the caret.
    bool deleteForward();
    // Replaces `range` (snapped to characters) with `text`.
    bool replace(TextRange range, std::string text);

    // --- caret movement by characters; `extend` keeps the anchor ---
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveTo(size_t offset, bool extend);

    // --- composition ---
    // The input method's text in progress, shown at the caret in place of the selection
    // but not part of text() until committed. Empty text ends the composition.
    void setMarkedText(std::string text);
    const std::string& markedText() const { return marked_; }
    bool hasMarkedText() const { return !marked_.empty(); }
    // Commits the composition as typed text.
    bool unmarkText();
    // The committed text with the composition at the caret (what is shown), and where the
    // composition sits in it.
    std::string displayText() const;
    TextRange markedRange() const;

private:
    size_t snap(size_t offset) const;
    void setSelection(size_t anchor, size_t caret, bool report);
    std::string clean(std::string text) const;

    std::string text_;
    std::string marked_;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    bool singleLine_ = false;
};

} // namespace qm
