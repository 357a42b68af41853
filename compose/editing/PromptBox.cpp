/*
 * Builds the prompt's text area from a scroll view holding a read-only gradient text view and an
 * editable text view, both at the same frame and in the same font, so the input's caret sits on
 * the display's glyphs. fitHeight first gives both text views the width asked about, then measures
 * the taller text and clamps it to between kMinLines and kMaxLines lines. layoutSubviews fills the
 * scroll view with the box and stretches both text views to the box or to their text, whichever is
 * taller. It then scrolls to the caret through keepCaretVisible.
 */
#include "compose/editing/PromptBox.h"

#include "platform/graphics/FontTable.h"

#include <algorithm>

namespace qm {

namespace {

// Measures from the top of the caret at the start to the bottom of the caret at the end, then adds
// the top and bottom insets: a first caret top of 8, an end caret bottom of 80 and insets of 8 and
// 8 give 80 - 8 + 16 = 88.
double textHeight(const TextInputView& view)
{
    const EdgeInsets insets = view.textInsets();
    const Rect first = view.caretRectAt(0);
    const Rect last = view.caretRectAt(view.text().size());
    return last.maxY() - first.minY() + insets.top + insets.bottom;
}

} // namespace

PromptBox::PromptBox()
    : scroll(std::make_shared<ScrollView>()), display(std::make_shared<TextViewGradient>()),
      input(std::make_shared<TextView>())
{
    const Font font = FontTable::shared().font("Gelion-Medium", 16);
    scroll->setClipsToBounds(true);
    scroll->showsHorizontalScrollIndicator = false;
    scroll->bounces = false;
    addSubview(scroll);

    display->setRestorationIdentifier("promptDisplay");
    display->setFont(font);
    display->setEditable(false);
    display->setUserInteractionEnabled(false);
    display->setBackgroundColor(Color::clear());
    scroll->addSubview(display);

    // Only the caret and the selection of the input show; the display draws the text.
    input->setRestorationIdentifier("promptInput");
    input->setFont(font);
    input->setTextColor(Color::clear());
    input->setTintColor(Color::white());
    input->setBackgroundColor(Color::clear());
    scroll->addSubview(input);
}

double PromptBox::lineHeight() const { return input->caretRectAt(0).height(); }

double PromptBox::contentHeight() const { return std::max(textHeight(*input), textHeight(*display)); }

double PromptBox::fitHeight(double width)
{
    // Measuring needs the views at the width asked about.
    for (auto* view : {static_cast<TextInputView*>(input.get()), static_cast<TextInputView*>(display.get())}) {
        Rect f = view->frame();
        if (f.width() != width) {
            f.size.width = width;
            view->setFrame(f);
        }
    }
    const double line = lineHeight();
    // With 20-point lines the box wants between 60 and 120 points, so a text measuring 150 gets
    // 120 and the scroll view shows the rest.
    const double min = line * kMinLines, max = line * kMaxLines;
    return std::clamp(contentHeight(), min, max);
}

void PromptBox::layoutSubviews()
{
    const Rect b = bounds();
    scroll->setFrame({0, 0, b.width(), b.height()});
    for (auto* view : {static_cast<View*>(display.get()), static_cast<View*>(input.get())}) {
        Rect f = view->frame();
        f.size.width = b.width();
        view->setFrame(f);
    }
    // At least the box's height, so the input covers the whole visible box even when its text is a
    // single short line.
    const double height = std::max(contentHeight(), b.height());
    display->setFrame({0, 0, b.width(), height});
    input->setFrame({0, 0, b.width(), height});
    scroll->setContentSize({b.width(), height});
    keepCaretVisible();
}

void PromptBox::keepCaretVisible()
{
    const Rect visible = scroll->bounds();
    // Before the first layout the scroll view has no height, so there is nothing to scroll to.
    if (visible.height() <= 0)
        return;
    const Rect caret = input->caretRect(); // the input is as tall as its text: no scroll of its own
    Point offset = scroll->contentOffset();
    if (caret.minY() < visible.minY())
        offset.y = caret.minY();
    else if (caret.maxY() > visible.maxY())
        offset.y = caret.maxY() - visible.height();
    offset = scroll->clampedOffset(offset);
    if (offset != scroll->contentOffset())
        scroll->setContentOffset(offset);
}

} // namespace qm
