#pragma once
// The app's persistent key-value store of typed values (flags, the history records).
// Kept in memory and written through to one JSON file by atomic replace on every change.
// A file that does not parse is moved aside to "<file>.corrupt-<UTC time>" and reported
// once on stderr; it is never overwritten.

#include "platform/foundation/DefaultsValue.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class UserDefaults {
public:
    using Dictionary = DefaultsValue::Dictionary;
    // Writes the file's whole new content; the default is writeFileAtomically.
    using Writer = std::function<Status(const std::filesystem::path&, std::string_view bytes)>;

    static constexpr size_t kMaxFileBytes = 64u * 1024 * 1024;

    // The app's store at Paths().defaultsFile(), created on first use.
    static UserDefaults& standard();

    // Loads `file` now (a missing file is an empty store).
    explicit UserDefaults(std::filesystem::path file, Writer writer = {});
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& file() const { return file_; }

    std::optional<DefaultsValue> value(std::string_view key) const;
    // The stored value itself, shared and never changed afterwards: a reader of a large
    // value (the history list) pays no copy, and a later set() cannot change it under it.
    std::shared_ptr<const DefaultsValue> sharedValue(std::string_view key) const;
    // Typed readers: nothing when absent or of another kind.
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<int64_t> integerValue(std::string_view key) const;
    std::optional<double> realValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<DefaultsValue::List> listValue(std::string_view key) const;
    std::optional<Dictionary> dictionaryValue(std::string_view key) const;
    Dictionary snapshot() const;

    // Stores the value and writes the file; a value equal to the stored one is not
    // written again. On failure (a value JSON cannot hold, a
    // write error, a file that could not be set aside) nothing changes, in memory or on
    // disk, and the error says why.
    Status set(std::string key, DefaultsValue value);
    Status remove(std::string_view key);

    // Test seam: replaces how the file is written.
    void setWriter(Writer writer);

    // The file format, exposed for the fuzz target and the tools: a JSON object of values.
    static Result<Dictionary> decode(std::string_view text);
    static Result<std::string> encode(const Dictionary& values);

private:
    using SharedValues = std::map<std::string, std::shared_ptr<const DefaultsValue>, std::less<>>;

    void load();
    Status persist(const SharedValues& values);

    std::filesystem::path file_;
    Writer writer_;
    mutable std::mutex mutex_;
    SharedValues values_;
    // Set when the file on disk could be neither read nor moved aside: writing would
    // destroy it, so every write fails instead.
    std::optional<std::string> blocked_;
};

} // namespace qm
