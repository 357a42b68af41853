#pragma once
// The bar that rides on top of the on-screen keyboard while a prompt is edited: Done
// closes the keyboard, Clear and Paste ask the screen that shows the bar to clear or paste
// its prompt (through "clear"/"paste" followed by that screen's restoration identifier).

#include "platform/views/View.h"

#include <memory>

namespace qm {

class Button;
struct Notification;

class KeyboardBar : public View {
public:
    static constexpr const char* kIdentifier = "toolBar";
    static constexpr double kHeight = 100;
    // Where the bar rests (and leaves to) above the view's bottom, without a keyboard.
    static constexpr double kRestingRise = 60;
    static constexpr double kButtonWidth = 100, kButtonHeight = 40;
    static constexpr double kButtonSpacing = 120;
    static constexpr double kAnimationDuration = 0.5;

    explicit KeyboardBar(const Rect& frame);

    const std::shared_ptr<Button> doneB;
    const std::shared_ptr<Button> clearB;
    const std::shared_ptr<Button> pasteB;

    // Done: the keyboard closes. Clear and Paste: posted for the screen that owns `view`.
    static void doneBClick(View& view);
    static void clearBClick(View& view);
    static void pasteBClick(View& view);

protected:
    void layoutSubviews() override;
};

// The direct subview of `view` marked "toolBar", or none.
std::shared_ptr<View> toolBarOf(const View& view);

// Keyboard will show: adds the bar to `view` (at most one) and slides it above the keyboard.
void showKeyboardBar(const Notification& keyboardWillShow, View& view);
// Keyboard will hide: slides the bar down and out, then ends editing and removes it.
void hideKeyboardBar(View& view);

} // namespace qm
