#pragma once
// The prompt's text area on the screens that edit it: the gradient display with the
// input laid exactly over it (the input's own text is invisible, its caret shows), both
// as tall as the text, inside a scroll view that shows at least three and at most six
// lines and follows the caret.

#include "platform/views/ScrollView.h"
#include "platform/views/TextView.h"
#include "ui/styled/TextViewGradient.h"

#include <memory>

namespace qm {

class PromptBox : public View {
public:
    static constexpr int kMinLines = 3;
    static constexpr int kMaxLines = 6;

    PromptBox();

    const std::shared_ptr<ScrollView> scroll;
    const std::shared_ptr<TextViewGradient> display; // "promptDisplay"
    const std::shared_ptr<TextView> input;           // "promptInput"

    // Gives the text views `width` and answers the height the box wants there: the
    // text's, within three and six lines.
    double fitHeight(double width);
    // Scrolls so the input's caret is in view.
    void keepCaretVisible();

protected:
    void layoutSubviews() override;

private:
    // The text's height (input or display, whichever is taller) at the current width.
    double contentHeight() const;
    double lineHeight() const;
};

} // namespace qm
