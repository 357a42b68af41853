/*
 * Reads a refusal list of words, one a line, folding each word as prompts are folded so both sides
 * compare in one form. refuses folds the prompt, splits it into words and looks each up in the
 * set.
 */
#include "server/RefusalList.h"

#include <utf8proc.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::server {
namespace {

bool isWordByte(unsigned char c)
{
    // Bytes of 0x80 and above count as word bytes, so multibyte UTF-8 letters stay inside their
    // word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c); }

} // namespace

Result<RefusalList> RefusalList::load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{"cannot read the refusal list " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    return fromText(text.str());
}

RefusalList RefusalList::fromText(std::string_view text)
{
    RefusalList list;
    size_t pos = 0;
    // Running to pos equal to the size takes a last line that lacks a newline; a trailing newline
    // leaves an empty line that is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Stripping a trailing carriage return lets lists with CRLF line ends match.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::string word = foldForMatching(line);
        if (!word.empty())
            list.words_.insert(std::move(word));
    }
    return list;
}

std::string RefusalList::foldForMatching(std::string_view text)
{
    utf8proc_uint8_t* folded = nullptr;
    auto options = utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD |
                                     UTF8PROC_IGNORE | UTF8PROC_STRIPMARK);
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                      utf8proc_ssize_t(text.size()), &folded, options);
    // A negative result means utf8proc refused the text, typically for invalid UTF-8, and only
    // ASCII letters are lowered.
    if (n < 0) {
        std::string out;
        for (unsigned char c : text)
            out.push_back(fold(c));
        return out;
    }
    std::string out(reinterpret_cast<const char*>(folded), size_t(n));
    // utf8proc_map allocates its result with malloc, so it is released with free after copying.
    std::free(folded);
    return out;
}

bool RefusalList::refuses(std::string_view text) const
{
    const std::string prompt = foldForMatching(text);
    std::string word;
    for (size_t i = 0; i <= prompt.size(); ++i) {
        unsigned char c = i < prompt.size() ? static_cast<unsigned char>(prompt[i]) : ' ';
        if (isWordByte(c)) {
            word.push_back(char(c));
            continue;
        }
        if (!word.empty() && words_.count(word))
            return true;
        word.clear();
    }
    return false;
}

} // namespace qm::server
