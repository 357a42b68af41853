/*
 * Draws a text input's model on a Pango layout and routes editing, focus, keys and pointer drags
 * into it. The model's callbacks scroll to the caret, redraw and tell the live delegate.
 * `becomeFirstResponder` ends any other editing, takes the window's focus and shows the keyboard;
 * `endEditing` commits the composition, gives focus back and hides the keyboard. Model offsets
 * become shown offsets by inserting the composition, then layout offsets by replacing characters
 * with bullets in secure mode. `offsetAt` runs that chain backwards. The layout is cached by text,
 * width and font.
 */
#include "platform/views/TextInputView.h"

#include "platform/foundation/Graphemes.h"
#include "platform/graphics/FontTable.h"
#include "platform/views/Keyboard.h"
#include "platform/views/Window.h"
#include "platform/window/SystemServices.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Hinting off, as for labels, so positions do not depend on the screen scale.
PangoContext* inputContext()
{
    // Built once on first use and never freed; every input shares it.
    static PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        return c;
    }();
    return ctx;
}

// Takes over one layout reference and drops it at scope end; callers pass only new layouts or ones
// `makeLayout` has already referenced.
struct LayoutRef {
    PangoLayout* p;
    ~LayoutRef() { g_object_unref(p); }
};

// Pango units become points by dividing by `PANGO_SCALE`.
Rect fromPango(const PangoRectangle& r)
{
    return {double(r.x) / PANGO_SCALE, double(r.y) / PANGO_SCALE, double(r.width) / PANGO_SCALE,
            double(r.height) / PANGO_SCALE};
}

// The layer draws whatever its view says; the view owns the layer and outlives it as
// its drawer.
class TextInputLayer : public Layer {
public:
    // Reset to null by the view's destructor, so a layer that outlives the view draws nothing.
    const TextInputView* owner = nullptr;
    void drawContent(cairo_t* cr, const LayerProps& p) const override
    {
        if (owner)
            owner->drawText(cr, p.bounds);
    }
    bool hasContent() const override { return owner != nullptr; }
};

} // namespace

TextInputView::TextInputView(bool multiLine) : View(std::make_shared<TextInputLayer>()), multiLine_(multiLine)
{
    // The layer exists before the view's body runs, so it learns its owner here.
    static_cast<TextInputLayer&>(layer()).owner = this;
    font_ = FontTable::shared().system(17);
    model_.setSingleLine(!multiLine);
    // Refused when not editable; with no delegate, any edit is allowed.
    model_.shouldChange = [this](TextRange r, const std::string& s) {
        if (!editable_)
            return false;
        auto d = liveDelegate();
        return !d || d->textInputShouldChange(*this, r, s);
    };
    model_.didChange = [this] {
        changed();
        if (auto d = liveDelegate())
            d->textInputDidChange(*this);
    };
    model_.didChangeSelection = [this] {
        selectionChanged();
        if (auto d = liveDelegate())
            d->textInputDidChangeSelection(*this);
    };
    setClipsToBounds(true);
}

TextInputView::~TextInputView()
{
    // Dropping the owner first stops the layer from calling back into a view being destroyed.
    static_cast<TextInputLayer&>(layer()).owner = nullptr;
    dropLayoutCache();
    // Destroyed while editing: the keyboard must not stay up for an input that is gone.
    if (editing_) {
        // If the window is gone, the keyboard is hidden using the size saved when editing began.
        if (auto w = editingWindow_.lock())
            Keyboard::shared().willHide(static_cast<Window&>(*w));
        else
            Keyboard::shared().willHide(editingWindowSize_);
    }
}

void TextInputView::didMoveToWindow()
{
    // Leaving the window it edited in, or every window, ends editing and hides the keyboard.
    if (editing_ && window() != editingWindow_.lock().get())
        endEditing(false);
}

void TextInputView::changed()
{
    scrollCaretVisible();
    layer().setNeedsDisplay();
}

void TextInputView::selectionChanged()
{
    scrollCaretVisible();
    layer().setNeedsDisplay();
}

void TextInputView::setText(std::string text)
{
    model_.setText(std::move(text));
    changed();
}

void TextInputView::setPlaceholder(std::string text)
{
    placeholder_ = std::move(text);
    layer().setNeedsDisplay();
}

void TextInputView::setFont(Font font)
{
    font_ = std::move(font);
    changed();
}

void TextInputView::setTextColor(Color c)
{
    textColor_ = c;
    layer().setNeedsDisplay();
}

void TextInputView::setPlaceholderColor(Color c)
{
    placeholderColor_ = c;
    layer().setNeedsDisplay();
}

// Turning editing off also gives up focus, which commits any composition.
void TextInputView::setEditable(bool on)
{
    editable_ = on;
    if (!on)
        resignFirstResponder();
}

void TextInputView::setTextInsets(EdgeInsets insets)
{
    insets_ = insets;
    changed();
}

void TextInputView::setSecureTextEntry(bool on)
{
    // Setting the same value again does no relayout.
    if (secure_ == on)
        return;
    secure_ = on;
    changed();
}

// Secure inputs expose bullets to automation, never the text.
std::string TextInputView::automationText() const { return secure_ ? layoutText() : text(); }

void TextInputView::layoutSubviews() { changed(); }

// --- layout ---

namespace {
// Each bullet is 3 UTF-8 bytes, the step between layout offsets in secure mode.
const std::string kBullet = "\u2022";
} // namespace

std::string TextInputView::layoutText() const
{
    std::string shown = model_.displayText();
    if (!secure_)
        return shown;
    std::string bullets;
    // One bullet per character of the shown text, the composition included.
    for (size_t n = graphemeCount(shown); n > 0; --n)
        bullets += kBullet;
    return bullets;
}

size_t TextInputView::toLayout(size_t offset) const
{
    if (!secure_)
        return offset;
    std::string shown = model_.displayText();
    // For shown "aé" and offset 3 (the end), two characters are counted, giving layout offset 6.
    return graphemeCount(std::string_view(shown).substr(0, std::min(offset, shown.size()))) * kBullet.size();
}

size_t TextInputView::fromLayout(size_t index) const
{
    if (!secure_)
        return index;
    std::string shown = model_.displayText();
    // The reverse mapping: layout index 6 means two characters, so the result is the byte length
    // of the first two characters of the shown text.
    return graphemePrefix(shown, index / kBullet.size()).size();
}

void TextInputView::dropLayoutCache() const
{
    if (cached_)
        g_object_unref(cached_);
    cached_ = nullptr;
}

PangoLayout* TextInputView::makeLayout() const
{
    // Only multi-line inputs wrap, so single-line ones key the cache with −1 and ignore width
    // changes.
    double width = multiLine_ ? bounds().width() - insets_.left - insets_.right : -1;
    std::string shown = layoutText();
    // Any change of shown text, wrap width or font builds a new layout.
    if (!cached_ || shown != cachedText_ || width != cachedWidth_ || !(font_ == cachedFont_)) {
        dropLayoutCache();
        cached_ = buildLayout();
        cachedText_ = std::move(shown);
        cachedWidth_ = width;
        cachedFont_ = font_;
    }
    // The caller gets its own reference, released through `LayoutRef`; the cache keeps its own.
    return PANGO_LAYOUT(g_object_ref(cached_));
}

PangoLayout* TextInputView::buildLayout() const
{
    PangoLayout* layout = pango_layout_new(inputContext());
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font_.family.c_str());
    pango_font_description_set_absolute_size(desc, font_.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, PangoWeight(int(font_.weight)));
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    std::string shown = layoutText();
    pango_layout_set_text(layout, shown.c_str(), int(shown.size()));
    if (multiLine_) {
        double w = bounds().width() - insets_.left - insets_.right;
        // The width is kept at least one point, so a zero or negative inner width still gives
        // Pango a positive wrap width.
        pango_layout_set_width(layout, int(std::max(1.0, w) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    return layout;
}

double TextInputView::lineHeight() const
{
    LayoutRef l{pango_layout_new(inputContext())};
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font_.family.c_str());
    pango_font_description_set_absolute_size(desc, font_.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, PangoWeight(int(font_.weight)));
    pango_layout_set_font_description(l.p, desc);
    pango_font_description_free(desc);
    // Measuring one glyph gives a line height that does not depend on the content, so an empty
    // input still has one.
    pango_layout_set_text(l.p, "X", 1);
    PangoRectangle logical;
    pango_layout_get_extents(l.p, nullptr, &logical);
    return double(logical.height) / PANGO_SCALE;
}

Point TextInputView::textOrigin() const
{
    Rect b = bounds();
    if (multiLine_)
        return {b.minX() + insets_.left - scroll_.x, b.minY() + insets_.top - scroll_.y};
    double inner = b.height() - insets_.top - insets_.bottom;
    return {b.minX() + insets_.left - scroll_.x, b.minY() + insets_.top + (inner - lineHeight()) / 2};
}

// Offsets of the committed text and of the shown text differ after the composition.
static size_t toDisplay(const TextInputModel& m, size_t offset)
{
    if (!m.hasMarkedText())
        return offset;
    TextRange sel = m.selectedRange();
    // With a selection of {2,3} and a 2-byte composition: offset 1 stays 1, offset 6 becomes
    // 6−3+2=5, and offset 3 inside the selection becomes 4.
    if (offset <= sel.location)
        return offset;
    if (offset >= sel.end())
        return offset - sel.length + m.markedText().size();
    return sel.location + m.markedText().size();
}

Rect TextInputView::caretRectAt(size_t offset) const
{
    LayoutRef l{makeLayout()};
    size_t index = toDisplay(model_, std::min(offset, model_.text().size()));
    // While composing, the caret is drawn after the composition, not at its start.
    if (model_.hasMarkedText() && offset == model_.caret())
        index = model_.markedRange().end();
    PangoRectangle strong;
    pango_layout_get_cursor_pos(l.p, int(toLayout(index)), &strong, nullptr);
    Rect r = fromPango(strong);
    // An empty layout can give a zero-height cursor, so one line's height is used instead.
    if (r.height() <= 0)
        r.size.height = lineHeight();
    Point o = textOrigin();
    // The caret is two points wide at the cursor's x.
    return {o.x + r.x(), o.y + r.y(), 2, r.height()};
}

size_t TextInputView::offsetAt(Point point) const
{
    LayoutRef l{makeLayout()};
    Point o = textOrigin();
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(l.p, int((point.x - o.x) * PANGO_SCALE), int((point.y - o.y) * PANGO_SCALE), &index,
                             &trailing);
    std::string shown = layoutText();
    // A negative index from Pango clamps to 0, and one past the end clamps to the length.
    size_t offset = std::min(size_t(std::max(0, index)), shown.size());
    // Past the middle of a character: the caret goes after it.
    if (trailing > 0)
        offset = nextGraphemeBoundary(shown, offset);
    // A point inside the composition maps to its start. One after it loses the composition's
    // length and regains the selection's, because the display replaced the selection with the
    // composition.
    offset = fromLayout(offset);
    if (model_.hasMarkedText()) {
        TextRange m = model_.markedRange();
        if (offset > m.location)
            offset = offset >= m.end() ? offset - m.length + model_.selectedRange().length : m.location;
    }
    return std::min(offset, model_.text().size());
}

void TextInputView::scrollCaretVisible()
{
    Rect b = bounds();
    if (b.isEmpty())
        return;
    LayoutRef l{makeLayout()};
    PangoRectangle logical;
    pango_layout_get_extents(l.p, nullptr, &logical);
    Rect ext = fromPango(logical);
    Point old = scroll_;
    Rect c = caretRect();
    if (multiLine_) {
        double viewH = b.height() - insets_.top - insets_.bottom;
        double maxScroll = std::max(0.0, ext.height() - viewH);
        // Vertical scrolling follows the caret only while editing. The clamp always runs, so
        // shrinking text pulls the scroll back into range.
        if (editing_) {
            if (c.minY() < b.minY() + insets_.top)
                scroll_.y -= b.minY() + insets_.top - c.minY();
            else if (c.maxY() > b.maxY() - insets_.bottom)
                scroll_.y += c.maxY() - (b.maxY() - insets_.bottom);
        }
        scroll_.y = std::clamp(scroll_.y, 0.0, maxScroll);
    } else {
        double viewW = b.width() - insets_.left - insets_.right;
        // The extra 2 points leave room for the caret after the last character.
        double maxScroll = std::max(0.0, ext.width() + 2 - viewW);
        // For a 100-point-wide input with no insets and a caret ending at x 130, the scroll grows
        // by 30, then the clamp applies.
        if (c.minX() < b.minX() + insets_.left)
            scroll_.x -= b.minX() + insets_.left - c.minX();
        else if (c.maxX() > b.maxX() - insets_.right)
            scroll_.x += c.maxX() - (b.maxX() - insets_.right);
        scroll_.x = std::clamp(scroll_.x, 0.0, maxScroll);
    }
    // Redraws only if the scroll moved.
    if (old != scroll_)
        layer().setNeedsDisplay();
}

// --- drawing ---

void TextInputView::drawText(cairo_t* cr, const Rect& bounds) const
{
    (void)bounds;
    Point o = textOrigin();
    cairo_save(cr);
    // The placeholder shows only when there is neither committed text nor a composition.
    if (model_.text().empty() && !model_.hasMarkedText()) {
        if (!placeholder_.empty()) {
            // Built with the input's font and wrapping, then given the placeholder text; it never
            // enters the cache.
            LayoutRef l{buildLayout()};
            pango_layout_set_text(l.p, placeholder_.c_str(), int(placeholder_.size()));
            cairo_set_source_rgba(cr, placeholderColor_.r, placeholderColor_.g, placeholderColor_.b,
                                  placeholderColor_.a);
            cairo_move_to(cr, o.x, o.y);
            pango_cairo_show_layout(cr, l.p);
        }
    } else {
        // The composition is underlined on a layout of its own.
        LayoutRef l{model_.hasMarkedText() ? buildLayout() : makeLayout()};
        TextRange sel = model_.selectedRange();
        // No highlight while composing, since the composition stands in place of the selection on
        // screen.
        if (editing_ && sel.length > 0 && !model_.hasMarkedText()) {
            // Each line's part of the selection, behind the text.
            Color t = tintColor();
            cairo_set_source_rgba(cr, t.r, t.g, t.b, 0.3);
            PangoLayoutIter* it = pango_layout_get_iter(l.p);
            do {
                PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
                size_t ls = size_t(line->start_index), le = ls + size_t(line->length);
                // With no composition, shown offsets equal model offsets, so only the bullet
                // mapping applies.
                size_t from = toLayout(sel.location), to = toLayout(sel.end());
                // `continue` in this do-while still reaches the `next_line` test, so lines outside
                // the selection are skipped, not looped on.
                if (to <= ls || from > le)
                    continue;
                PangoRectangle lr;
                pango_layout_iter_get_line_extents(it, nullptr, &lr);
                int* xs = nullptr;
                int n = 0;
                // `xs` holds start/end pairs of x positions, one pair per run the selection covers
                // on this line.
                pango_layout_line_get_x_ranges(line, int(from), int(to), &xs, &n);
                for (int i = 0; i < n; ++i)
                    cairo_rectangle(cr, o.x + double(xs[2 * i]) / PANGO_SCALE, o.y + double(lr.y) / PANGO_SCALE,
                                    double(xs[2 * i + 1] - xs[2 * i]) / PANGO_SCALE, double(lr.height) / PANGO_SCALE);
                g_free(xs);
            } while (pango_layout_iter_next_line(it));
            pango_layout_iter_free(it);
            // One fill covers every line's rectangles, drawn before the text so the text stays on
            // top.
            cairo_fill(cr);
        }
        if (model_.hasMarkedText()) {
            PangoAttrList* attrs = pango_attr_list_new();
            PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            TextRange m = model_.markedRange();
            // Underline bounds are in layout bytes, so secure mode underlines the matching
            // bullets.
            u->start_index = guint(toLayout(m.location));
            u->end_index = guint(toLayout(m.end()));
            pango_attr_list_insert(attrs, u);
            pango_layout_set_attributes(l.p, attrs);
            pango_attr_list_unref(attrs);
        }
        cairo_set_source_rgba(cr, textColor_.r, textColor_.g, textColor_.b, textColor_.a);
        cairo_move_to(cr, o.x, o.y);
        pango_cairo_show_layout(cr, l.p);
    }
    // The caret is drawn only while editing and with nothing selected.
    if (editing_ && !model_.hasSelection()) {
        Rect c = caretRect();
        Color t = tintColor();
        cairo_set_source_rgba(cr, t.r, t.g, t.b, t.a);
        cairo_rectangle(cr, c.x(), c.y(), c.width(), c.height());
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// --- focus ---

bool TextInputView::canBecomeFirstResponder() const { return editable_ && window() && !isHidden(); }

bool TextInputView::becomeFirstResponder()
{
    // Already editing succeeds without asking the delegate again.
    if (editing_)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (auto d = liveDelegate(); d && !d->textInputShouldBeginEditing(*this))
        return false;
    Window* w = window();
    // The current responder must let go first. Another text input ends with the keyboard kept up,
    // so it is not hidden and shown again.
    if (auto current = w->firstResponder(); current && current.get() != this) {
        auto* other = dynamic_cast<TextInputView*>(current.get());
        if (other ? !other->endEditing(true) : !current->resignFirstResponder())
            return false;
    }
    // Requires this view to be owned by a `shared_ptr`.
    w->setFirstResponder(std::static_pointer_cast<View>(shared_from_this()));
    editing_ = true;
    // A weak reference and the size are kept so ending or destruction can hide the keyboard after
    // the window is gone.
    editingWindow_ = w->weak_from_this();
    editingWindowSize_ = w->size();
    layer().setNeedsDisplay();
    if (auto d = liveDelegate())
        d->textInputDidBeginEditing(*this);
    Keyboard::shared().willShow(*w);
    return true;
}

bool TextInputView::resignFirstResponder() { return endEditing(false); }

bool TextInputView::endEditing(bool keyboardStays)
{
    if (!editing_)
        return true;
    // A composition in progress is kept as typed.
    model_.unmarkText();
    model_.setMarkedText({});
    editing_ = false;
    dragging_ = false;
    // The window it edited in, which it may just have left.
    auto held = editingWindow_.lock();
    auto* w = static_cast<Window*>(held.get());
    // Focus is cleared only if it is still this view, so it cannot take focus from whoever took
    // over.
    if (w && w->firstResponder().get() == this)
        w->setFirstResponder({});
    layer().setNeedsDisplay();
    if (auto d = liveDelegate())
        d->textInputDidEndEditing(*this);
    // `keyboardStays` is true only when focus passes straight to another text input.
    if (!keyboardStays) {
        if (w)
            Keyboard::shared().willHide(*w);
        else
            Keyboard::shared().willHide(editingWindowSize_);
    }
    return true;
}

// --- input ---

void TextInputView::insertText(const std::string& text)
{
    if (!editing_)
        return;
    // A lone line break in a single-line input is Return, going to the delegate instead of the
    // text.
    if (!multiLine_ && (text == "\n" || text == "\r")) {
        returnPressed();
        return;
    }
    model_.insertText(text);
}

void TextInputView::setMarkedText(const std::string& text)
{
    // Compositions are ignored when not editing or not editable.
    if (!editing_ || !editable_)
        return;
    model_.setMarkedText(text);
    changed();
}

void TextInputView::returnPressed()
{
    if (multiLine_) {
        model_.insertText("\n");
        return;
    }
    auto d = liveDelegate();
    // With no delegate, Return simply ends editing.
    if (!d || d->textInputShouldReturn(*this))
        resignFirstResponder();
}

void TextInputView::moveVertically(int lines, bool extend)
{
    if (!multiLine_) {
        // A single-line input has one line, so Up goes to the start and Down to the end.
        model_.moveTo(lines < 0 ? 0 : model_.text().size(), extend);
        return;
    }
    Rect c = caretRect();
    double target = c.midY() + lines * lineHeight();
    // A target above the first line goes to the very start.
    if (target < textOrigin().y) {
        model_.moveTo(0, extend);
        return;
    }
    model_.moveTo(offsetAt({c.x(), target}), extend);
}

bool TextInputView::handleKey(const std::string& keyName)
{
    if (!editing_)
        return false;
    std::string key = keyName;
    // A "Shift+" prefix means extend the selection; the 6-character prefix is stripped before
    // matching.
    bool extend = key.rfind("Shift+", 0) == 0;
    if (extend)
        key = key.substr(6);
    // Backspace and Escape are left out so they can trim or cancel the composition instead of
    // committing it.
    if (model_.hasMarkedText() && key != "Backspace" && key != "Escape") {
        // Keys other than deletion first commit the composition.
        model_.unmarkText();
        changed();
    }
    if (key == "Return")
        returnPressed();
    else if (key == "Backspace") {
        // `changed()` is needed because trimming a composition fires no model callback.
        model_.deleteBackward();
        changed();
    } else if (key == "Delete")
        model_.deleteForward();
    else if (key == "Left")
        model_.moveLeft(extend);
    else if (key == "Right")
        model_.moveRight(extend);
    else if (key == "Up")
        moveVertically(-1, extend);
    else if (key == "Down")
        moveVertically(1, extend);
    else if (key == "Home")
        model_.moveTo(0, extend);
    else if (key == "End")
        model_.moveTo(model_.text().size(), extend);
    else if (key == "SelectAll")
        model_.selectAll();
    else if (key == "Copy")
        copy();
    else if (key == "Cut")
        cut();
    else if (key == "Paste") {
        // With no text on the clipboard the key is left for the screen (a picture paste).
        if (!paste())
            return false;
    }
    else if (key == "Escape") {
        // The first Escape drops the composition uncommitted; the next ends editing.
        if (model_.hasMarkedText()) {
            model_.setMarkedText({});
            changed();
        } else
            resignFirstResponder();
    } else if (key == "Tab")
        return false;
    else
        return false;
    // True means the key was used. Tab and unknown keys answer false and go on to the screens as
    // shortcuts.
    return true;
}

void TextInputView::copy()
{
    // Secure text is never copied.
    if (model_.hasSelection() && !secure_)
        SystemServices::shared().pasteboard()->setString(model_.selectedText());
}

void TextInputView::cut()
{
    if (!model_.hasSelection() || !editable_ || secure_)
        return;
    std::string s = model_.selectedText();
    // The pasteboard gets the text only if `shouldChange` let the deletion through.
    if (model_.replace(model_.selectedRange(), {}))
        SystemServices::shared().pasteboard()->setString(s);
}

bool TextInputView::paste()
{
    auto s = SystemServices::shared().pasteboard()->string();
    // A missing or empty string answers false, leaving the key to the screen.
    if (!s || s->empty())
        return false;
    // Going through `insertText` replaces the selection, commits any composition, and turns line
    // breaks into spaces in single-line inputs.
    model_.insertText(*s);
    return true;
}

// --- pointer ---

void TextInputView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // Touches are passed to the base view when the input is already dragging or cannot take focus.
    if (touches.empty() || dragging_ || !becomeFirstResponder()) {
        View::touchesBegan(touches, event);
        return;
    }
    // A tap commits the composition before the caret moves.
    model_.unmarkText();
    // Only the first touch drags; others are ignored until it ends.
    dragTouch_ = touches.front()->id;
    dragging_ = true;
    model_.moveTo(offsetAt(touches.front()->location(this)), false);
}

void TextInputView::touchesMoved(const TouchSet& touches, const Event& event)
{
    (void)event;
    // Extending keeps the anchor placed where the touch began.
    for (auto& t : touches)
        if (dragging_ && t->id == dragTouch_)
            model_.moveTo(offsetAt(t->location(this)), true);
}

void TextInputView::touchesEnded(const TouchSet& touches, const Event& event)
{
    (void)event;
    // Only the tracked touch ends the drag.
    for (auto& t : touches)
        if (t->id == dragTouch_)
            dragging_ = false;
}

// A cancelled drag ends like a lifted one, leaving the selection where it was.
void TextInputView::touchesCancelled(const TouchSet& touches, const Event& event) { touchesEnded(touches, event); }

} // namespace qm
