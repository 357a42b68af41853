#include "platform/foundation/Json.h"

#include <cmath>

namespace qm {

namespace {

// Measures nesting before the parser sees the text, so a hostile "[[[[..." can't
// exhaust the stack in the parser, the destructor or a later writer. Also refuses NUL
// bytes, which the parser would take for the end of the input and so accept
// "{...}\0anything".
bool nestingWithin(std::string_view text, size_t maxDepth, size_t& offset, std::string& problem)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') {
            offset = i;
            problem = "JSON text contains a NUL byte at byte " + std::to_string(i);
            return false;
        }
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                offset = i;
                problem = "JSON nested deeper than " + std::to_string(maxDepth) + " levels at byte " + std::to_string(i);
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

} // namespace

Result<Json> parseJson(std::string_view text, const JsonLimits& limits)
{
    if (text.size() > limits.maxBytes)
        return Result<Json>::failure("JSON text of " + std::to_string(text.size()) + " bytes exceeds the limit of "
                                     + std::to_string(limits.maxBytes));
    size_t offset = 0;
    std::string problem;
    if (!nestingWithin(text, limits.maxDepth, offset, problem))
        return Result<Json>::failure(problem, int(offset));
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        return Result<Json>::failure(e.what(), int(e.byte));
    } catch (const Json::exception& e) {
        return Result<Json>::failure(e.what());
    }
}

bool containsNonFinite(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        return !std::isfinite(value.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
        for (const auto& v : value)
            if (containsNonFinite(v))
                return true;
        return false;
    default:
        return false;
    }
}

namespace {

Result<std::string> dumpChecked(const Json& value, int indent)
{
    if (containsNonFinite(value))
        return Result<std::string>::failure("a non-finite real cannot be written as JSON");
    try {
        // Strict UTF-8: a text that is not valid UTF-8 is an error, never mangled.
        return value.dump(indent, ' ', false, nlohmann::detail::error_handler_t::strict);
    } catch (const Json::exception& e) {
        return Result<std::string>::failure(e.what());
    }
}

} // namespace

Result<std::string> writeCompactJson(const Json& value) { return dumpChecked(value, -1); }

Result<std::string> writeIndentedJson(const Json& value) { return dumpChecked(value, 2); }

} // namespace qm
