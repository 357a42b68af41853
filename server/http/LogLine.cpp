/*
 * Builds one request log line from escaped, length-capped fields. logLine formats the status, time
 * and byte count itself, then passes the method, path and note through logField, which escapes
 * byte by byte within the first `limit` bytes of each field.
 */
#include "server/http/LogLine.h"

#include <cstdio>

namespace qm::server {

std::string logField(std::string_view text, size_t limit, bool keepSpaces)
{
    if (text.empty())
        return "-";
    std::string out;
    // Measured on the whole text before it is cut, so a text exactly `limit` bytes long gets no
    // cut mark.
    const bool cut = text.size() > limit;
    for (unsigned char c : text.substr(0, limit)) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7f || (c == ' ' && !keepSpaces)) {
            // Spaces too: a field never splits into two.
            char hex[5];
            // Four characters plus the terminator fill `hex` exactly; byte 0x0a becomes the text
            // \x0a.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out.push_back(char(c));
        }
    }
    if (cut)
        out += "\xE2\x80\xA6";
    return out;
}

std::string logLine(std::string_view method, std::string_view path, int status, double milliseconds, size_t bytes,
                    std::string_view note)
{
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %d %.1fms %zu", status, milliseconds, bytes);
    std::string line = logField(method, kLogMethodLimit) + " " + logField(path, kLogPathLimit) + numbers;
    if (!note.empty())
        line += " " + logField(note, kLogNoteLimit, true);
    line += "\n";
    return line;
}

} // namespace qm::server
