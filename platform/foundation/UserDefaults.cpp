#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <cerrno>
#include <ctime>

namespace qm {

namespace fs = std::filesystem;

namespace {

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

} // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults(Paths().defaultsFile());
    return defaults;
}

UserDefaults::UserDefaults(fs::path file, Writer writer) : file_(std::move(file)), writer_(std::move(writer))
{
    if (!writer_)
        writer_ = [](const fs::path& p, std::string_view bytes) { return writeFileAtomically(p, bytes); };
    load();
}

Result<UserDefaults::Dictionary> UserDefaults::decode(std::string_view text)
{
    auto json = parseJson(text, JsonLimits{kMaxFileBytes, 128});
    if (!json)
        return json.error();
    if (!json->is_object())
        return Result<Dictionary>::failure("the top level is not a JSON object");
    auto value = DefaultsValue::fromJson(*json);
    // An object always converts; guard anyway so a surprise is an error, not a crash.
    if (!value || !value->asDictionary())
        return Result<Dictionary>::failure("the top level is not a JSON object");
    return *value->asDictionary();
}

Result<std::string> UserDefaults::encode(const Dictionary& values)
{
    auto json = DefaultsValue(values).toJson();
    if (!json)
        return json.error();
    auto text = writeIndentedJson(*json);
    if (!text)
        return text.error();
    return *text + "\n";
}

void UserDefaults::load()
{
    values_.clear();
    blocked_.reset();
    auto text = readFileBounded(file_, kMaxFileBytes);
    if (!text) {
        if (text.error().code == ENOENT || text.error().code == ENOTDIR)
            return; // nothing there yet
        if (text.error().code != EFBIG) {
            blocked_ = text.error().message;
            logError("user defaults unreadable, not writing over it: " + text.error().message);
            return;
        }
    }
    auto decoded = text ? decode(*text) : Result<Dictionary>(text.error());
    if (decoded) {
        values_ = std::move(*decoded);
        return;
    }
    fs::path aside = asideName(file_);
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
        blocked_ = "user defaults file " + file_.string() + " does not parse and could not be moved aside";
        logError(*blocked_ + " (" + decoded.error().message + "; " + ec.message() + "); not writing over it");
        return;
    }
    logError("user defaults file " + file_.string() + " does not parse (" + decoded.error().message
             + "); kept as " + aside.string() + ", starting empty");
}

Status UserDefaults::persist(const Dictionary& values)
{
    if (blocked_)
        return Status::failure(*blocked_);
    auto text = encode(values);
    if (!text)
        return text.error();
    return writer_(file_, *text);
}

std::optional<DefaultsValue> UserDefaults::value(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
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
    auto v = value(key);
    if (v && v->asString())
        return *v->asString();
    return std::nullopt;
}

std::optional<DefaultsValue::List> UserDefaults::listValue(std::string_view key) const
{
    auto v = value(key);
    if (v && v->asList())
        return *v->asList();
    return std::nullopt;
}

std::optional<UserDefaults::Dictionary> UserDefaults::dictionaryValue(std::string_view key) const
{
    auto v = value(key);
    if (v && v->asDictionary())
        return *v->asDictionary();
    return std::nullopt;
}

UserDefaults::Dictionary UserDefaults::snapshot() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

Status UserDefaults::set(std::string key, DefaultsValue value)
{
    std::lock_guard lock(mutex_);
    // Change in place and undo on failure: copying the whole store (the history list)
    // on every write would cost more than the write.
    std::optional<DefaultsValue> previous;
    if (auto it = values_.find(key); it != values_.end())
        previous = std::move(it->second);
    auto [it, inserted] = values_.insert_or_assign(std::move(key), std::move(value));
    Status written = persist(values_);
    if (!written) {
        if (previous)
            it->second = std::move(*previous);
        else
            values_.erase(it);
    }
    return written;
}

Status UserDefaults::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end())
        return success();
    auto node = values_.extract(it);
    Status written = persist(values_);
    if (!written)
        values_.insert(std::move(node));
    return written;
}

void UserDefaults::setWriter(Writer writer)
{
    std::lock_guard lock(mutex_);
    writer_ = std::move(writer);
}

} // namespace qm
