#include "platform/views/TextInputRouting.h"

#include "platform/views/TextInputView.h"
#include "platform/window/WindowHost.h"

namespace qm {

namespace {

TextInputView* focusedInput(Window& window) { return dynamic_cast<TextInputView*>(window.firstResponder().get()); }

} // namespace

void installTextInputRouting(WindowHost& host)
{
    Window* window = &host.window();
    host.onTextInput = [window](const std::string& text) {
        auto* input = focusedInput(*window);
        if (!input)
            return false;
        input->insertText(text);
        return true;
    };
    host.onTextEditing = [window](const std::string& text) {
        auto* input = focusedInput(*window);
        if (!input)
            return false;
        input->setMarkedText(text);
        return true;
    };
    host.onKey = [window](const std::string& key) {
        auto* input = focusedInput(*window);
        return input && input->handleKey(key);
    };
}

bool endEditing(View& view)
{
    Window* window = view.window();
    if (!window)
        return true;
    auto focused = window->firstResponder();
    if (!focused || !(focused.get() == &view || focused->isDescendant(&view)))
        return true;
    return focused->resignFirstResponder();
}

} // namespace qm
