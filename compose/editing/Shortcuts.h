/*
 * Holds a fixed table of key combinations, each paired with what it does, as display text.
 */
#pragma once
// The keyboard shortcuts and desktop drops of the whole app, listed once for the settings
// page.

#include <array>
#include <string_view>

namespace qm {

struct Shortcut {
    std::string_view keys;
    std::string_view action;
};

// The array's size is deduced from its ten entries. Its string_view members point at literals that
// live for the whole program, so the table is a compile-time constant and needs no allocation.
inline constexpr std::array kShortcuts{
    Shortcut{"Ctrl+Enter", "Create, from the prompt or the advanced settings"},
    Shortcut{"Escape", "Close the topmost page, menu, alert or result"},
    Shortcut{"Ctrl+V", "Paste a picture as the input picture (advanced settings)"},
    Shortcut{"Drop a file", "A picture becomes the input picture; a text file or text becomes the prompt"},
    Shortcut{"Ctrl+C", "Copy the picture (result and edit screens)"},
    Shortcut{"Ctrl+Shift+C", "Copy the prompt (result and edit screens)"},
    Shortcut{"Ctrl+Z", "Undo (edit screen)"},
    Shortcut{"Ctrl+Shift+Z", "Redo (edit screen)"},
    Shortcut{"[  ]", "Smaller or larger brush (edit screen)"},
    Shortcut{"Left  Right", "Previous or next picture of the history (result screen)"},
};

} // namespace qm
