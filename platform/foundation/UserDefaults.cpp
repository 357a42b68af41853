/*
 * Keeps the user defaults in memory as a map of shared, immutable values under one mutex. The map
 * is loaded from the JSON file once, at construction. load() either fills the map or deals with an
 * unusable file: it moves the file aside, or, if it cannot, sets blocked_, and then every later
 * write fails in persist(). set() and remove() change the map under the lock, call persist() to
 * rewrite the whole file through the writer, and put the old entry back if the write fails.
 * identical() lets set() skip a write that would leave the file's text unchanged.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>

namespace qm {

namespace fs = std::filesystem;

namespace {

// A compact UTC timestamp of digits with a "T" between date and time and a trailing "Z"; it is
// short enough for the 32-byte buffer and contains no characters that are awkward in a file name.
std::string utcStamp()
{
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A name next to `file` that is not taken yet.
fs::path asideName(const fs::path& file)
{
    fs::path base = file;
    base += ".corrupt-" + utcStamp();
    fs::path candidate = base;
    std::error_code ec;
    for (int i = 1; fs::exists(candidate, ec) && i < 1000; ++i) {
        candidate = base;
        candidate += "-" + std::to_string(i);
    }
    return candidate;
}

// Writes the file's text straight from the values, byte for byte what the indented JSON
// writer makes of them, without building a JSON tree or copying the values first: the
// history list makes that the larger part of every write.
class FileText {
public:
    // Members is any range of key/item pairs; valueOf turns an item into the DefaultsValue to
    // write. This lets the same code serve both the stored map of shared_ptrs and a plain
    // Dictionary.
    template <class Members, class ValueOf>
    [[nodiscard]] Status object(const Members& members, int depth, ValueOf valueOf)
    {
        if (members.empty()) {
            out_ += "{}";
            return success();
        }
        out_ += "{\n";
        bool first = true;
        for (const auto& [key, item] : members) {
            if (!first)
                out_ += ",\n";
            first = false;
            indent(depth + 1);
            if (Status s = string(key); !s)
                return s;
            out_ += ": ";
            // A failure inside a member is prefixed with that member's quoted key. A nested
            // failure therefore reads like "\"a\": \"b\": a non-finite real cannot be stored",
            // which leads to the bad value.
            if (Status s = value(valueOf(item), depth + 1); !s)
                return Status::failure("\"" + key + "\": " + s.error().message);
        }
        out_ += '\n';
        indent(depth);
        out_ += '}';
        return success();
    }

    [[nodiscard]] Status value(const DefaultsValue& v, int depth)
    {
        const auto& storage = v.storage();
        if (auto b = std::get_if<bool>(&storage)) {
            out_ += *b ? "true" : "false";
        } else if (auto i = std::get_if<int64_t>(&storage)) {
            // 24 bytes hold the longest int64_t, which is 20 characters for the minimum value, so
            // to_chars cannot run out of room.
            char buf[24];
            auto end = std::to_chars(buf, buf + sizeof buf, *i).ptr;
            out_.append(buf, end);
        } else if (auto d = std::get_if<double>(&storage)) {
            // JSON has no form for NaN or infinity, so such a value fails the whole encode instead
            // of writing something that would not read back.
            if (!std::isfinite(*d))
                return Status::failure("a non-finite real cannot be stored");
            // The JSON library's shortest round-trip form with its ".0" for integral values.
            out_ += Json(*d).dump();
        } else if (auto text = std::get_if<std::string>(&storage)) {
            return string(*text);
        } else if (auto list = std::get_if<DefaultsValue::List>(&storage)) {
            if (list->empty()) {
                out_ += "[]";
                return success();
            }
            out_ += "[\n";
            for (size_t n = 0; n < list->size(); ++n) {
                if (n > 0)
                    out_ += ",\n";
                indent(depth + 1);
                // Each list element is indented one level deeper than the bracket. The closing
                // bracket returns to the list's own depth, matching the indented writer's layout.
                if (Status s = value((*list)[n], depth + 1); !s)
                    return s;
            }
            out_ += '\n';
            indent(depth);
            out_ += ']';
        } else if (auto dict = std::get_if<DefaultsValue::Dictionary>(&storage)) {
            return object(*dict, depth, [](const DefaultsValue& item) -> const DefaultsValue& { return item; });
        }
        return success();
    }

    std::string take() { return std::move(out_); }

private:
    void indent(int depth) { out_.append(size_t(depth) * 2, ' '); }

    Status string(const std::string& text)
    {
        // Plain printable ASCII needs no escaping; anything else goes through the JSON
        // library, which escapes it and refuses text that is not UTF-8.
        bool plain = true;
        // Control characters, bytes above 0x7e (all of UTF-8 beyond ASCII), quotes and backslashes
        // force the library path. Everything else is copied between quotes as it is.
        for (unsigned char c : text)
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
                plain = false;
                break;
            }
        if (plain) {
            out_ += '"';
            out_ += text;
            out_ += '"';
            return success();
        }
        try {
            // The strict error handler makes the library throw on invalid UTF-8. That exception
            // becomes a failed Status rather than text that could not be parsed back.
            out_ += Json(text).dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
        } catch (const Json::exception& e) {
            return Status::failure(e.what());
        }
        return success();
    }

    std::string out_;
};

// These overloads let encodeMembers take either the stored map of shared_ptrs (persist) or a plain
// Dictionary (encode) with one lambda.
const DefaultsValue& valueOf(const std::shared_ptr<const DefaultsValue>& v) { return *v; }
const DefaultsValue& valueOf(const DefaultsValue& v) { return v; }

template <class Members>
Result<std::string> encodeMembers(const Members& members)
{
    FileText text;
    if (Status s = text.object(members, 0, [](const auto& item) -> const DefaultsValue& { return valueOf(item); }); !s)
        return s.error();
    // The file ends with a newline after the closing brace.
    return text.take() + "\n";
}

// Equal and of the same kind down to the bits of every real: -0.0 is not 0.0 here, so
// a value is never taken for one already stored when its stored form would differ.
bool identical(const DefaultsValue& a, const DefaultsValue& b)
{
    const auto& x = a.storage();
    const auto& y = b.storage();
    // Values of different kinds never match, so an integer 1 and a real 1.0 are different and
    // storing one over the other rewrites the file.
    if (x.index() != y.index())
        return false;
    if (auto d = std::get_if<double>(&x))
        return std::bit_cast<uint64_t>(*d) == std::bit_cast<uint64_t>(std::get<double>(y));
    if (auto list = std::get_if<DefaultsValue::List>(&x)) {
        const auto& other = std::get<DefaultsValue::List>(y);
        if (list->size() != other.size())
            return false;
        // Lists grow and change at their end (the newest records): compared from there,
        // a changed list shows it at once instead of after every unchanged entry.
        for (size_t i = list->size(); i-- > 0;)
            if (!identical((*list)[i], other[i]))
                return false;
        return true;
    }
    if (auto dict = std::get_if<DefaultsValue::Dictionary>(&x)) {
        const auto& other = std::get<DefaultsValue::Dictionary>(y);
        if (dict->size() != other.size())
            return false;
        // Both dictionaries are walked in step, comparing key and value at each position. The
        // sizes were checked equal first, so j never runs past other's end.
        for (auto i = dict->begin(), j = other.begin(); i != dict->end(); ++i, ++j)
            if (i->first != j->first || !identical(i->second, j->second))
                return false;
        return true;
    }
    return x == y;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    // A function-local static is built once, the first time standard() is called, and lives for
    // the rest of the process.
    static UserDefaults defaults(Paths().defaultsFile());
    return defaults;
}

UserDefaults::UserDefaults(fs::path file, Writer writer) : file_(std::move(file)), writer_(std::move(writer))
{
    // Without a writer, each change is written with writeFileAtomically, so the file holds either
    // the old text or the new text in full.
    if (!writer_)
        writer_ = [](const fs::path& p, std::string_view bytes) { return writeFileAtomically(p, bytes); };
    load();
}

Result<UserDefaults::Dictionary> UserDefaults::decode(std::string_view text)
{
    // kMaxFileBytes bounds the text the parser accepts, the same limit that load() reads with.
    auto json = parseJson(text, JsonLimits{kMaxFileBytes, 128});
    if (!json)
        return json.error();
    // Defaults are keyed by name, so a valid JSON array or scalar at the top level is refused just
    // as broken JSON is.
    if (!json->is_object())
        return Result<Dictionary>::failure("the top level is not a JSON object");
    auto value = DefaultsValue::fromJson(*json);
    // An object always converts; guard anyway so a surprise is an error, not a crash.
    if (!value || !value->asDictionary())
        return Result<Dictionary>::failure("the top level is not a JSON object");
    return *value->asDictionary();
}

Result<std::string> UserDefaults::encode(const Dictionary& values) { return encodeMembers(values); }

void UserDefaults::load()
{
    // Resetting both the map and blocked_ lets load() start from a clean state.
    values_.clear();
    blocked_.reset();
    auto text = readFileBounded(file_, kMaxFileBytes);
    if (!text) {
        // A missing file, or a path through something that is not a directory, means there are no
        // defaults yet. Writing stays allowed, and the first set() creates the file.
        if (text.error().code == ENOENT || text.error().code == ENOTDIR)
            return; // nothing there yet
        // Any other read error blocks writing, because the file might be valid but unreadable for
        // now. EFBIG is allowed through: decoded then carries that error, so an oversized file is
        // moved aside like one that does not parse.
        if (text.error().code != EFBIG) {
            blocked_ = text.error().message;
            logError("user defaults unreadable, not writing over it: " + text.error().message);
            return;
        }
    }
    // When the read failed with EFBIG, its error stands in for a decode failure, so both cases
    // take the same move-aside path below.
    auto decoded = text ? decode(*text) : Result<Dictionary>(text.error());
    if (decoded) {
        for (auto& [key, item] : *decoded)
            values_.emplace(key, std::make_shared<const DefaultsValue>(std::move(item)));
        return;
    }
    fs::path aside = asideName(file_);
    std::error_code ec;
    // Renaming keeps the unreadable content for inspection and frees the path. Because the map was
    // cleared, the store starts empty and stays writable.
    fs::rename(file_, aside, ec);
    if (ec) {
        // If the file can be neither parsed nor renamed, writing would destroy it, so blocked_
        // makes every set() and remove() fail with this message.
        blocked_ = "user defaults file " + file_.string() + " does not parse and could not be moved aside";
        logError(*blocked_ + " (" + decoded.error().message + "; " + ec.message() + "); not writing over it");
        return;
    }
    logError("user defaults file " + file_.string() + " does not parse (" + decoded.error().message
             + "); kept as " + aside.string() + ", starting empty");
}

Status UserDefaults::persist(const SharedValues& values)
{
    if (blocked_)
        return Status::failure(*blocked_);
    // The whole map is encoded and written on every change; there is no partial update of the
    // file.
    auto text = encodeMembers(values);
    if (!text)
        return text.error();
    return writer_(file_, *text);
}

// The copy of the shared_ptr is taken under the lock. The value it points to stays valid after the
// lock is released, even if set() replaces or remove() drops the entry.
std::shared_ptr<const DefaultsValue> UserDefaults::sharedValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : it->second;
}

std::optional<DefaultsValue> UserDefaults::value(std::string_view key) const
{
    // This copies the whole value. The string, list and dictionary readers below use sharedValue()
    // instead, so they copy only the part they return.
    if (auto v = sharedValue(key))
        return *v;
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolValue(std::string_view key) const
{
    auto v = value(key);
    return v ? v->asBool() : std::nullopt;
}

std::optional<int64_t> UserDefaults::integerValue(std::string_view key) const
{
    auto v = value(key);
    return v ? v->asInteger() : std::nullopt;
}

std::optional<double> UserDefaults::realValue(std::string_view key) const
{
    auto v = value(key);
    return v ? v->asReal() : std::nullopt;
}

std::optional<std::string> UserDefaults::stringValue(std::string_view key) const
{
    auto v = sharedValue(key);
    if (v && v->asString())
        return *v->asString();
    return std::nullopt;
}

std::optional<DefaultsValue::List> UserDefaults::listValue(std::string_view key) const
{
    auto v = sharedValue(key);
    if (v && v->asList())
        return *v->asList();
    return std::nullopt;
}

std::optional<UserDefaults::Dictionary> UserDefaults::dictionaryValue(std::string_view key) const
{
    auto v = sharedValue(key);
    if (v && v->asDictionary())
        return *v->asDictionary();
    return std::nullopt;
}

UserDefaults::Dictionary UserDefaults::snapshot() const
{
    std::lock_guard lock(mutex_);
    Dictionary copy;
    for (const auto& [key, item] : values_)
        copy.emplace_hint(copy.end(), key, *item);
    return copy;
}

Status UserDefaults::set(std::string key, DefaultsValue value)
{
    // Declared before the lock: the replaced value (the whole old history list) is
    // freed after the lock is given back.
    std::shared_ptr<const DefaultsValue> previous;
    // previous is declared before the lock, so it is destroyed after the lock is released. Freeing
    // a large replaced value then does not hold up other callers.
    std::lock_guard lock(mutex_);
    if (blocked_)
        return Status::failure(*blocked_);
    auto it = values_.find(key);
    // An identical value is not written again. This also means a write error cannot happen for a
    // set() that changes nothing.
    if (it != values_.end() && identical(*it->second, value))
        return success(); // the file already says so
    auto stored = std::make_shared<const DefaultsValue>(std::move(value));
    const bool inserted = it == values_.end();
    if (inserted)
        it = values_.emplace(std::move(key), std::move(stored)).first;
    else
        previous = std::exchange(it->second, std::move(stored));
    // The map already holds the new value when persist() encodes it. If the write fails, a new key
    // is erased, or the old shared value is put back, so memory again matches the file.
    Status written = persist(values_);
    if (!written) {
        if (inserted)
            values_.erase(it);
        else
            it->second = std::exchange(previous, nullptr);
    }
    return written;
}

Status UserDefaults::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end())
        return success();
    // extract() keeps the node itself, so a failed write can reinsert the same entry without
    // reallocating it.
    auto node = values_.extract(it);
    Status written = persist(values_);
    if (!written)
        values_.insert(std::move(node));
    return written;
}

void UserDefaults::setWriter(Writer writer)
{
    // Taken under the lock, so a change of writer cannot interleave with a set() or remove() that
    // is calling persist().
    std::lock_guard lock(mutex_);
    writer_ = std::move(writer);
}

} // namespace qm
