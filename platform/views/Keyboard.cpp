/*
 * Keeps the on-screen keyboard's height and visibility and posts its show and hide notifications.
 * The begin and end frames sit at the bottom of the window and are computed from the current
 * height.
 */
#include "platform/views/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/views/Window.h"

#include <algorithm>
#include <cmath>

namespace qm {

Keyboard& Keyboard::shared()
{
    static Keyboard keyboard = [] {
        Keyboard k;
        if (auto settings = Settings::load())
            k.setHeight(settings->keyboardHeight().value_or(0));
        return k;
    }();
    return keyboard;
}

// Non-finite heights become 0, and others are held between 0 and 4096 points.
void Keyboard::setHeight(double height) { height_ = std::isfinite(height) ? std::clamp(height, 0.0, 4096.0) : 0; }

void Keyboard::willShow(const Window& window)
{
    Size s = window.size();
    KeyboardInfo info;
    // Take a window 800 tall and a keyboard 300 tall. A first show moves the frame from y 800 to
    // 500. When the keyboard is already shown, both frames are at 500, so nothing slides.
    info.beginFrame = visible_ ? Rect{0, s.height - height_, s.width, height_} : Rect{0, s.height, s.width, height_};
    info.endFrame = {0, s.height - height_, s.width, height_};
    visible_ = true;
    NotificationCenter::defaultCenter().post(kKeyboardWillShow, info);
}

void Keyboard::willHide(const Window& window) { willHide(window.size()); }

void Keyboard::willHide(Size s)
{
    KeyboardInfo info;
    info.beginFrame = {0, s.height - height_, s.width, height_};
    info.endFrame = {0, s.height, s.width, height_};
    visible_ = false;
    NotificationCenter::defaultCenter().post(kKeyboardWillHide, info);
}

std::optional<KeyboardInfo> Keyboard::info(const Notification& notification)
{
    if (auto* i = std::any_cast<KeyboardInfo>(&notification.object))
        return *i;
    return std::nullopt;
}

} // namespace qm
