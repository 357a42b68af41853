/*
 * Reads the app's data file into a map from member name to list of texts and serves lookups from
 * it. `read` checks the file's size, reads it in chunks and hands the bytes to `parse`. `parse`
 * rejects oversized input and NUL bytes, then drives the SAX reader below, which builds the lists
 * event by event. `fromBytes` and `fromFile` turn any failure into an empty catalogue. `shared`
 * builds one catalogue from `resourcePath` on first use and keeps it for the run.
 */
#include "compose/catalogue/Catalogue.h"

#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace qm {

namespace {

// Builds the lists straight from the parser's events, so a file of the wrong shape is
// turned down at its first wrong token instead of after a whole document tree is built.
class CatalogueReader : public nlohmann::json_sax<nlohmann::json> {
public:
    // Filled as keys and strings arrive; `parse` moves it out only when the whole document was
    // accepted.
    Catalogue::Lists lists;
    // Holds the text of the first problem; the handler that sets it returns false, which stops the
    // parse.
    std::string problem;

    bool null() override { return wrongType("null"); }
    bool boolean(bool) override { return wrongType("a boolean"); }
    bool number_integer(number_integer_t) override { return wrongType("a number"); }
    bool number_unsigned(number_unsigned_t) override { return wrongType("a number"); }
    bool number_float(number_float_t, const string_t&) override { return wrongType("a number"); }
    bool binary(binary_t&) override { return wrongType("binary data"); }

    bool string(string_t& value) override
    {
        // Depth 2 means inside a member's array, the only place a text value is allowed; member
        // names arrive through `key`, not here.
        if (depth_ != 2)
            return wrongType("a string");
        current_->push_back(std::move(value));
        return true;
    }

    bool start_object(std::size_t) override
    {
        // Only the top-level value may be an object; an object nested at depth 1 or 2 is rejected.
        if (depth_ != 0)
            return wrongType("an object");
        depth_ = 1;
        return true;
    }

    // Reached only at depth 1 because nested objects are refused, so every key names a top-level
    // member.
    bool key(string_t& name) override
    {
        // A repeated key keeps its last value, as JSON readers usually do.
        current_ = &lists[name];
        // `current_` points into a map node, which stays valid while later keys are inserted into
        // the map.
        current_->clear();
        return true;
    }

    bool end_object() override
    {
        // Only the top-level object can close here, since nested ones never open.
        depth_ = 0;
        complete_ = true;
        return true;
    }

    bool start_array(std::size_t) override
    {
        // Arrays are accepted only as member values; a top-level array or an array inside an array
        // fails.
        if (depth_ != 1)
            return wrongType("an array");
        depth_ = 2;
        return true;
    }

    bool end_array() override
    {
        depth_ = 1;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        // Keeps an earlier reason if one was set; returning false ends the parse.
        if (problem.empty())
            problem = "malformed JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

    // Also requires that the closing brace was seen, so input such as `{"a":[` that stops early is
    // never accepted as complete.
    bool complete() const { return complete_ && problem.empty(); }

private:
    bool wrongType(const char* what)
    {
        // Depth 0 means the stray value stood at the top level; any other depth means it sat
        // inside the object.
        if (depth_ == 0)
            problem = "the top level is " + std::string(what) + ", not an object";
        else
            problem = "a member holds " + std::string(what) + " where a list of texts belongs";
        return false;
    }

    // 0 outside the object, 1 between its members, 2 inside a member's array.
    int depth_ = 0;
    std::vector<std::string>* current_ = nullptr;
    bool complete_ = false;
};

} // namespace

const Catalogue& Catalogue::shared()
{
    // A function-local static is initialised once, even with several threads calling; a failed
    // read leaves the empty catalogue in place for the rest of the run.
    static const Catalogue catalogue = fromFile(resourcePath());
    return catalogue;
}

std::filesystem::path Catalogue::resourcePath()
{
    return Paths().resourceDir() / "datas.json";
}

Result<Catalogue> Catalogue::parse(std::string_view bytes)
{
    // Checked here as well so that bytes not coming from `read` are bounded too.
    if (bytes.size() > MAX_FILE_SIZE)
        return Result<Catalogue>::failure("the data file is larger than " + std::to_string(MAX_FILE_SIZE) + " bytes");
    // The parser takes a NUL for the end of the input, so "{...}\0anything" would pass.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        return Result<Catalogue>::failure("the data file contains a NUL byte at byte " + std::to_string(nul));
    CatalogueReader reader;
    const bool ok = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader);
    // `ok` is false when a handler stopped the parse; `complete` catches input that ended before
    // the object closed.
    if (!ok || !reader.complete())
        return Result<Catalogue>::failure(reader.problem.empty() ? "malformed JSON" : reader.problem);
    return Catalogue(std::move(reader.lists));
}

Result<Catalogue> Catalogue::read(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error_code overload reports a missing or unreadable file instead of throwing.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Result<Catalogue>::failure(path.string() + ": " + ec.message());
    if (size > MAX_FILE_SIZE)
        return Result<Catalogue>::failure(path.string() + ": larger than " + std::to_string(MAX_FILE_SIZE) + " bytes");

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Result<Catalogue>::failure(path.string() + ": cannot be opened");
    // The size is checked again while reading, in case the file grew after the first look.
    std::string bytes;
    // The reservation uses the size from the first look; growth beyond it is caught below.
    bytes.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    // The last partial chunk fails `read` but still sets `gcount`, so its bytes are kept. For a
    // 70000-byte file, the first pass reads 65536 bytes, the second 4464, and the third reads 0
    // and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > MAX_FILE_SIZE)
            return Result<Catalogue>::failure(path.string() + ": larger than " + std::to_string(MAX_FILE_SIZE) + " bytes");
    }
    // `bad` marks a real I/O error, unlike the eof and fail bits that the loop's last read sets.
    if (in.bad())
        return Result<Catalogue>::failure(path.string() + ": read error");
    return parse(bytes);
}

Catalogue Catalogue::fromBytes(std::string_view bytes)
{
    return parse(bytes).valueOr(Catalogue());
}

Catalogue Catalogue::fromFile(const std::filesystem::path& path)
{
    return read(path).valueOr(Catalogue());
}

const std::vector<std::string>& Catalogue::list(std::string_view key) const
{
    // A static empty vector lets a missing key return a reference that outlives the call.
    static const std::vector<std::string> none;
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = lists_.find(key);
    return it == lists_.end() ? none : it->second;
}

} // namespace qm
