/*
 * Parses shortcut names into a KeyChord and prints them back. parse first maps the legacy editing
 * names to their chord spelling and parses that instead. It then splits on '+', reading each piece
 * before the last as a modifier and the last as the key, which keyName puts into canonical form.
 * name writes the modifiers in one fixed order, so equal chords always print the same text.
 */
#include "platform/views/KeyChord.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace qm {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lower-case spelling → canonical key name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kNamedKeys{{
    {"return", "Return"},
    {"enter", "Return"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"tab", "Tab"},
    {"space", "Space"},
    {"left", "Left"},
    {"right", "Right"},
    {"up", "Up"},
    {"down", "Down"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "PageUp"},
    {"pagedown", "PageDown"},
    {"plus", "+"},
    {"minus", "-"},
}};

// The text-editing names the first key layer used, kept so older scripts still work.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kLegacy{{
    {"copy", "Ctrl+C"},
    {"paste", "Ctrl+V"},
    {"cut", "Ctrl+X"},
    {"selectall", "Ctrl+A"},
}};

std::optional<std::string> keyName(std::string_view part)
{
    // A single character is a letter, upper-cased so that "z" and "Z" match, or another printable
    // character kept as is. A space or a control character is refused.
    if (part.size() == 1) {
        unsigned char c = static_cast<unsigned char>(part[0]);
        if (std::isalpha(c))
            return std::string(1, char(std::toupper(c)));
        if (std::isgraph(c))
            return std::string(part);
        return std::nullopt;
    }
    std::string l = lower(part);
    for (auto [spelling, canonical] : kNamedKeys)
        if (l == spelling)
            return std::string(canonical);
    return std::nullopt;
}

} // namespace

std::optional<KeyChord> KeyChord::parse(std::string_view name)
{
    // Names longer than 64 characters are refused before any copying.
    if (name.empty() || name.size() > 64)
        return std::nullopt;
    for (auto [spelling, chord] : kLegacy)
        if (lower(name) == spelling)
            return parse(chord);
    KeyChord out;
    // Split on '+', but a '+' that ends the name is the key itself ("Ctrl++").
    size_t start = 0;
    while (true) {
        size_t plus = name.find('+', start);
        // The rest of the name is the key in three cases: no '+' remains, the '+' is the last
        // character ("Ctrl++" leaves "+"), or the piece before the '+' would be empty (a lone
        // "+"). keyName then refuses anything that is not one key.
        if (plus == std::string_view::npos || plus == name.size() - 1 || plus == start) {
            auto key = keyName(name.substr(start));
            if (!key)
                return std::nullopt;
            out.key = *key;
            return out;
        }
        std::string modifier = lower(name.substr(start, plus - start));
        bool* flag = modifier == "ctrl" || modifier == "control" || modifier == "cmd" ? &out.ctrl
                     : modifier == "shift"                                           ? &out.shift
                     : modifier == "alt" || modifier == "option"                     ? &out.alt
                                                                                     : nullptr;
        // An unknown modifier, or one given twice as in "Shift+Shift+A", makes the whole name
        // invalid.
        if (!flag || *flag)
            return std::nullopt;
        *flag = true;
        start = plus + 1;
    }
}

std::string KeyChord::name() const
{
    std::string out;
    if (ctrl)
        out += "Ctrl+";
    if (alt)
        out += "Alt+";
    if (shift)
        out += "Shift+";
    // With Ctrl and the key Return this prints "Ctrl+Enter", which parse reads back through the
    // "enter" spelling.
    out += key == "Return" && (ctrl || alt) ? "Enter" : key;
    return out;
}

bool KeyChord::typesCharacter() const
{
    return isPlain() && (key.size() == 1 || key == "Space");
}

KeyChord keyChord(std::string_view name)
{
    auto chord = KeyChord::parse(name);
    if (!chord)
        throw std::invalid_argument("not a key chord: " + std::string(name));
    return *chord;
}

} // namespace qm
