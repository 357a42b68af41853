#pragma once
// A key with its modifiers, as shortcuts name it ("Ctrl+Shift+Z", "Escape", "[").
// Names are parsed leniently (case, "Enter" for "Return", the older "Copy"/"Paste"
// names) and printed in one canonical form, so chords compare by value.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct KeyChord {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    // The key itself: a named key ("Return", "Escape", "Left", …), an upper-case letter,
    // a digit or one punctuation character.
    std::string key;

    // Nothing for an empty or unknown name.
    static std::optional<KeyChord> parse(std::string_view name);
    // "Ctrl+Alt+Shift+Key", modifiers in that order; "Return" prints as "Enter" when a
    // modifier is held, as shortcut lists write it.
    std::string name() const;
    // No Ctrl or Alt: a key that also types (letters, digits, punctuation) or edits text.
    bool isPlain() const { return !ctrl && !alt; }
    // A plain printable key: typing it in a text input enters a character.
    bool typesCharacter() const;

    bool operator==(const KeyChord&) const = default;
};

// The chord a literal name stands for; for names written in code (must parse).
KeyChord keyChord(std::string_view name);

} // namespace qm
