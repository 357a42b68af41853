#pragma once
// Checks on text that travels to the image service: every text of a payload must be
// well-formed UTF-8, or the payload has no JSON form to send or sign.

#include <string_view>

namespace qm {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view text);

} // namespace qm
