/*
 * Parses multipart/form-data without copying. formBoundary pulls the boundary out of a
 * Content-Type value. parseForm then walks the body from one delimiter to the next, reading each
 * part's head and returning its content as views into `body`. findPart looks up a parsed part by
 * name. Any malformed framing, a missing name or Content-Disposition, or too many parts makes
 * parseForm fail as a whole rather than return some of the parts.
 */
#include "server/http/Multipart.h"

#include "server/http/HttpMessage.h"

namespace qm::server {
namespace {

// A part's head may be at most this long; the search for its end looks at this many bytes plus the
// four of the empty line.
constexpr size_t kMaxPartHead = 8 * 1024;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The value of `key` among "; key=value" parameters (quoted or not); false when absent.
bool parameter(std::string_view params, std::string_view key, std::string_view& value)
{
    // Walks the list one parameter at a time: skips separators, reads a name up to '=' or ';',
    // then a value. Example: " charset=x; boundary=\"a b\"" with key "boundary" skips charset and
    // answers "a b".
    size_t i = 0;
    while (i < params.size()) {
        while (i < params.size() && (params[i] == ' ' || params[i] == '\t' || params[i] == ';'))
            ++i;
        size_t nameStart = i;
        while (i < params.size() && params[i] != '=' && params[i] != ';')
            ++i;
        std::string_view name = trimmed(params.substr(nameStart, i - nameStart));
        // `i` is left on the ';' or at the end, so the separator skip or the loop condition moves
        // past it.
        if (i >= params.size() || params[i] == ';')
            continue; // a parameter without a value
        ++i;          // '='
        while (i < params.size() && (params[i] == ' ' || params[i] == '\t'))
            ++i;
        std::string_view v;
        // A quoted value ends at the next quote, with no escapes; an unclosed quote fails the
        // whole lookup, even for a key that would come later.
        if (i < params.size() && params[i] == '"') {
            size_t close = params.find('"', i + 1);
            if (close == std::string_view::npos)
                return false;
            v = params.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t semi = params.find(';', i);
            v = trimmed(params.substr(i, semi == std::string_view::npos ? std::string_view::npos : semi - i));
            i = semi == std::string_view::npos ? params.size() : semi;
        }
        // Names match case-insensitively and the first match wins.
        if (equalsIgnoringCase(name, key)) {
            value = v;
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view formBoundary(std::string_view contentType)
{
    size_t semi = contentType.find(';');
    // Without a ';' the whole value is compared as the type, and a bare "multipart/form-data" is
    // refused for lacking parameters.
    if (!equalsIgnoringCase(trimmed(contentType.substr(0, semi)), "multipart/form-data") ||
        semi == std::string_view::npos)
        return {};
    std::string_view boundary;
    if (!parameter(contentType.substr(semi + 1), "boundary", boundary))
        return {};
    if (boundary.empty() || boundary.size() > 70)
        return {};
    for (char c : boundary)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return {};
    return boundary;
}

Result<std::vector<FormPart>> parseForm(std::string_view body, std::string_view boundary)
{
    if (boundary.empty())
        return Error{"no multipart boundary"};
    std::string delimiter = "--";
    delimiter.append(boundary);
    std::vector<FormPart> parts;

    // The first delimiter opens the body or follows a preamble line.
    size_t pos;
    // Example: with boundary "b", a body starting "--b" opens at once, and pos becomes 3.
    if (body.substr(0, delimiter.size()) == delimiter) {
        pos = delimiter.size();
    } else {
        size_t at = body.find("\r\n" + delimiter);
        if (at == std::string_view::npos)
            return Error{"no multipart delimiter"};
        // `pos` always lands just past the delimiter, where the loop expects "--", padding or a
        // line end.
        pos = at + 2 + delimiter.size();
    }
    const std::string next = "\r\n" + delimiter;
    while (true) {
        std::string_view rest = body.substr(pos);
        if (rest.substr(0, 2) == "--")
            return parts; // the closing delimiter; an epilogue after it is ignored
        // Transport padding, then the line end.
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (rest.substr(0, 2) != "\r\n")
            return Error{"malformed multipart delimiter"};
        rest.remove_prefix(2);
        // Checked before a part is read, so a closing delimiter after 16 parts still succeeds, but
        // a 17th part fails.
        if (parts.size() >= kMaxFormParts)
            return Error{"too many multipart parts"};

        // The head ends at an empty line; a part without headers starts with it.
        std::string_view head, content;
        if (rest.substr(0, 2) == "\r\n") {
            content = rest.substr(2);
        } else {
            // Only the first kMaxPartHead + 4 bytes are searched, so a missing head end cannot
            // make the search run through a large content.
            size_t headEnd = rest.substr(0, kMaxPartHead + 4).find("\r\n\r\n");
            if (headEnd == std::string_view::npos)
                return Error{"malformed multipart part head"};
            head = rest.substr(0, headEnd);
            content = rest.substr(headEnd + 4);
        }

        FormPart part;
        bool disposition = false;
        // Every head line needs a colon. Headers other than these two are ignored, and a later
        // Content-Type replaces an earlier one.
        while (!head.empty()) {
            size_t eol = head.find("\r\n");
            std::string_view line = head.substr(0, eol);
            head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
            size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                return Error{"malformed multipart header"};
            std::string_view name = trimmed(line.substr(0, colon));
            std::string_view value = trimmed(line.substr(colon + 1));
            if (equalsIgnoringCase(name, "Content-Disposition")) {
                size_t semi = value.find(';');
                if (!equalsIgnoringCase(trimmed(value.substr(0, semi)), "form-data") || semi == std::string_view::npos)
                    return Error{"a part is not form data"};
                std::string_view params = value.substr(semi + 1);
                // parameter writes its output only on success, so a part without a filename keeps
                // an empty fileName.
                if (!parameter(params, "name", part.name))
                    return Error{"a part has no name"};
                (void)parameter(params, "filename", part.fileName);
                disposition = true;
            } else if (equalsIgnoringCase(name, "Content-Type")) {
                part.contentType = value;
            }
        }
        if (!disposition)
            return Error{"a part has no Content-Disposition"};

        // The line end before the next delimiter belongs to the delimiter, not to the content.
        size_t end = content.find(next);
        if (end == std::string_view::npos)
            return Error{"multipart body ends inside a part"};
        part.content = content.substr(0, end);
        parts.push_back(part);
        // `content` views into `body`, so the pointer difference gives its offset. Example:
        // "--b\r\n\r\nhi\r\n--b--" gives content "hi" at offset 7, and pos = 7 + 2 + 5 = 14, where
        // "--" closes the body.
        pos = size_t(content.data() - body.data()) + end + next.size();
    }
}

const FormPart* findPart(const std::vector<FormPart>& parts, std::string_view name)
{
    // A linear scan in body order, so a repeated name yields its first part.
    for (const FormPart& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace qm::server
