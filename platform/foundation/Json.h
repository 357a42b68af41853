#pragma once
// JSON reading and writing over nlohmann-json, with errors as values.
//
// Two written forms, both UTF-8 and both keeping an object's members in insertion order:
//   compact:  {"a":1,"b":[1.5,"x"]}             no whitespace at all
//   indented: {\n  "a": 1,\n  "b": [\n    1.5,\n    "x"\n  ]\n}
//             two spaces per level, ": " after a key, no line break at the end
// Whole and real numbers stay apart: a real is always written with a fraction or an
// exponent (7.0 is "7.0", 1e300 is "1e+300") so it reads back as a real, and with
// enough digits to read back as the same double (0.1 is "0.1"). Non-finite reals
// have no JSON form: writing them is an error, not a silent null.

#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

using Json = nlohmann::ordered_json;

struct JsonLimits {
    size_t maxBytes = 16u * 1024 * 1024;
    size_t maxDepth = 256;
};

// Parses one JSON text. Larger or deeper input than the limits, malformed text and
// invalid UTF-8 are errors; the message names the byte offset where known.
Result<Json> parseJson(std::string_view text, const JsonLimits& limits = {});

Result<std::string> writeCompactJson(const Json& value);
Result<std::string> writeIndentedJson(const Json& value);

// Whether the value (recursively) holds a real that JSON cannot carry.
bool containsNonFinite(const Json& value);

} // namespace qm
