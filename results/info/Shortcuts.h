#pragma once
// Helpers that let a keyboard shortcut do what its button or touch does, under the same
// conditions: a control counts only while a finger could press it.

namespace qm {

class View;
class ViewController;

// `screen` is what the user sees: in a window, the top of its navigation stack, with nothing
// presented over it and not coming or going.
bool isFrontScreen(ViewController& screen);

// `control` is in a window, and neither it nor any view above it is hidden, fully
// transparent or closed to touches.
bool canPress(const View& control);

} // namespace qm
