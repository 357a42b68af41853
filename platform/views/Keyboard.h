#pragma once
// The on-screen keyboard's announcements: "will show" when a text input takes keyboard
// focus and "will hide" when the last one gives it up. Each carries a KeyboardInfo with
// the keyboard's end frame in window points; its height is the `keyboard_height` setting
// (0 on a desktop, whose keyboard is physical).

#include "platform/graphics/Geometry.h"

#include <optional>

namespace qm {

class Window;
struct Notification;

inline constexpr const char* kKeyboardWillShow = "keyboard.willShow";
inline constexpr const char* kKeyboardWillHide = "keyboard.willHide";

struct KeyboardInfo {
    Rect beginFrame;
    Rect endFrame;
    double duration = 0.25;
};

class Keyboard {
public:
    // Created on first use with the height from the settings.
    static Keyboard& shared();

    double height() const { return height_; }
    void setHeight(double height);
    bool isVisible() const { return visible_; }

    // Post the notifications for `window` (the text inputs call these).
    void willShow(const Window& window);
    void willHide(const Window& window);
    // For an input whose window is already gone: the size it had.
    void willHide(Size windowSize);

    // The info a notification carries, when it carries one.
    static std::optional<KeyboardInfo> info(const Notification& notification);

private:
    double height_ = 0;
    bool visible_ = false;
};

} // namespace qm
