#pragma once
// Sends a window host's typed text, input-method composition and keys to the text input
// that has keyboard focus, and lets a view tree give that focus up.

namespace qm {

class View;
class WindowHost;

// The app and the demo call this once per host.
void installTextInputRouting(WindowHost& host);

// Makes the focused text input inside `view` (or `view` itself) give up keyboard focus.
// Answers whether nothing inside is editing any more.
bool endEditing(View& view);

} // namespace qm
