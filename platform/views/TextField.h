#pragma once
// A single-line text input: line breaks become spaces, Return asks the delegate and ends
// editing, and the text scrolls sideways to keep the caret in view. Numbers are parsed by
// the caller from text().

#include "platform/views/TextInputView.h"

namespace qm {

class TextField : public TextInputView {
public:
    TextField() : TextInputView(false) {}
    explicit TextField(const Rect& frame) : TextField() { setFrame(frame); }
};

} // namespace qm
