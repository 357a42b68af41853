#pragma once
// A multi-line text input: wraps at its width, Return inserts a line break, and it
// scrolls vertically to keep the caret in view.

#include "platform/views/TextInputView.h"

namespace qm {

class TextView : public TextInputView {
public:
    TextView() : TextInputView(true) {}
    explicit TextView(const Rect& frame) : TextView() { setFrame(frame); }
};

} // namespace qm
