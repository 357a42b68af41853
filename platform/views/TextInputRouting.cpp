#include "platform/views/TextInputRouting.h"

#include "platform/views/KeyChord.h"
#include "platform/views/TextInputView.h"
#include "platform/window/WindowHost.h"

namespace qm {

namespace {

TextInputView* focusedInput(Window& window) { return dynamic_cast<TextInputView*>(window.firstResponder().get()); }

// The names the text inputs know their editing keys by.
std::string textInputKeyName(const KeyChord& chord)
{
    if (chord.ctrl && !chord.alt && !chord.shift) {
        if (chord.key == "A")
            return "SelectAll";
        if (chord.key == "C")
            return "Copy";
        if (chord.key == "X")
            return "Cut";
        if (chord.key == "V")
            return "Paste";
    }
    return chord.name();
}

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
        auto chord = KeyChord::parse(key);
        if (!chord)
            return false;
        // The focused input edits first; what it leaves is offered to the screens as a
        // shortcut, except keys that type, which reach the input as text.
        if (auto* input = focusedInput(*window)) {
            if (input->handleKey(textInputKeyName(*chord)))
                return true;
            if (chord->typesCharacter())
                return false;
        }
        return window->dispatchKeyCommand(*chord);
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
