#pragma once
// A text field under its own name; interface descriptions style its placeholder.

#include "platform/views/TextField.h"

namespace qm {

class UITextFieldPlaceholder : public TextField {
public:
    using TextField::TextField;
};

} // namespace qm
