#pragma once
// Base64 with the standard alphabet and "=" padding, no line breaks; the token format
// relies on exactly this form. Decoded bytes are returned in a std::string.

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>

namespace qm {

std::string base64Encode(std::string_view bytes);

// Strict: standard alphabet only, length a multiple of 4, padding only at the end,
// unused low bits zero. Anything else is an error.
Result<std::string> base64Decode(std::string_view text);

// Lenient, for peers that use the URL-safe alphabet ("-" and "_") and/or leave out the
// padding. Alphabets may not be mixed within one text; whitespace is still an error.
Result<std::string> base64DecodeLenient(std::string_view text);

} // namespace qm
