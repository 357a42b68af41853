#pragma once
// What single- and multi-line text inputs share: keyboard focus and the keyboard
// notifications, typing, deletion and caret movement by user-perceived characters,
// selection with the pointer and keys, input-method composition, the clipboard, a
// placeholder, and drawing of text, selection and caret.

#include "platform/graphics/Font.h"
#include "platform/views/TextInputModel.h"
#include "platform/views/View.h"

#include <memory>
#include <string>

typedef struct _PangoLayout PangoLayout;

namespace qm {

class TextInputView;

// Receives what a text input does; held weakly.
class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    virtual bool textInputShouldBeginEditing(TextInputView&) { return true; }
    virtual void textInputDidBeginEditing(TextInputView&) {}
    virtual void textInputDidEndEditing(TextInputView&) {}
    // A user edit about to replace `range` of text() with `replacement`.
    virtual bool textInputShouldChange(TextInputView&, TextRange range, const std::string& replacement)
    {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual void textInputDidChange(TextInputView&) {}
    virtual void textInputDidChangeSelection(TextInputView&) {}
    // Return in a single-line input; answering true ends editing.
    virtual bool textInputShouldReturn(TextInputView&) { return true; }
};

class TextInputView : public View {
public:
    ~TextInputView() override;

    const std::string& text() const { return model_.text(); }
    // From code: reports no edit.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c);
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(Color c);
    bool isEditable() const { return editable_; }
    // A read-only input shows its text but takes neither focus nor edits.
    void setEditable(bool on);
    EdgeInsets textInsets() const { return insets_; }
    void setTextInsets(EdgeInsets insets);
    // Shows one bullet per character instead of the text, and keeps it off the clipboard
    // and out of the automation tree.
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on);

    std::weak_ptr<TextInputDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TextInputDelegate> d) { delegate_ = std::move(d); }

    TextInputModel& editor() { return model_; }
    const TextInputModel& editor() const { return model_; }
    TextRange selectedRange() const { return model_.selectedRange(); }
    void setSelectedRange(TextRange r) { model_.select(r.location, r.end()); }

    // --- keyboard focus ---
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override { return editing_; }

    // --- input (from the window's text and key events) ---
    void insertText(const std::string& text);
    void setMarkedText(const std::string& text);
    // Return, Backspace, Delete, Escape, Tab, Left, Right, Up, Down, Home, End, with
    // "Shift+" to extend the selection; SelectAll, Copy, Cut, Paste. Answers whether the
    // key was used (Paste is not used when the clipboard holds no text).
    bool handleKey(const std::string& key);
    void copy();
    void cut();
    // Answers whether there was text to paste.
    bool paste();

    // --- geometry in own coordinates ---
    Rect caretRect() const { return caretRectAt(model_.caret()); }
    Rect caretRectAt(size_t offset) const;
    // The text offset nearest to `point`.
    size_t offsetAt(Point point) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    std::string automationText() const override;

    // Draws text, selection and caret (the backing layer calls this).
    void drawText(cairo_t* cr, const Rect& bounds) const;

protected:
    // `multiLine`: wraps at the width and scrolls vertically; else one line that scrolls
    // sideways.
    explicit TextInputView(bool multiLine);
    void layoutSubviews() override;
    // Leaving the window while editing ends the editing and hides the keyboard.
    void didMoveToWindow() override;
    // Where the text's layout starts in own coordinates (scrolling included).
    Point textOrigin() const;
    bool multiLine() const { return multiLine_; }
    // Up and Down: by line in a multi-line input, to the ends in a single-line one.
    void moveVertically(int lines, bool extend);
    virtual void returnPressed();

private:
    // A reference to the layout of what is shown now, kept while text, font and width
    // stay the same (one keystroke lays out once); the caller unrefs it and must not
    // change it. `buildLayout` makes a fresh one the caller may change.
    PangoLayout* makeLayout() const;
    PangoLayout* buildLayout() const;
    void dropLayoutCache() const;
    // What the layout shows (bullets when secure) and offsets between the shown text with
    // its composition and that layout text.
    std::string layoutText() const;
    size_t toLayout(size_t displayOffset) const;
    size_t fromLayout(size_t layoutIndex) const;
    double lineHeight() const;
    void selectionChanged();
    void scrollCaretVisible();
    void changed();
    std::shared_ptr<TextInputDelegate> liveDelegate() const { return delegate_.lock(); }
    bool endEditing(bool keyboardStays);
    // The window that shows the keyboard for this input while it edits (weak), and its
    // size in case it goes first.
    std::weak_ptr<View> editingWindow_;
    Size editingWindowSize_;

    TextInputModel model_;
    std::weak_ptr<TextInputDelegate> delegate_;
    std::string placeholder_;
    Font font_;
    Color textColor_ = Color::black();
    Color placeholderColor_ = Color::white(0.7);
    EdgeInsets insets_;
    Point scroll_;
    bool multiLine_;
    bool editable_ = true;
    bool secure_ = false;
    bool editing_ = false;
    uint64_t dragTouch_ = 0;
    bool dragging_ = false;
    mutable PangoLayout* cached_ = nullptr;
    mutable std::string cachedText_;
    mutable Font cachedFont_;
    mutable double cachedWidth_ = -1;
};

} // namespace qm
