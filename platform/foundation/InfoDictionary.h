#pragma once
// The dictionary in which a generation's parameters travel: text keys, values that are
// text, 64-bit whole numbers or 64-bit reals, members kept in insertion order. Whole and
// real stay apart through JSON: 7 reads back whole, 7.0 reads back real.

#include "platform/foundation/Json.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qm {

using InfoValue = std::variant<std::string, int64_t, double>;

class InfoDictionary {
public:
    using Member = std::pair<std::string, InfoValue>;

    InfoDictionary() = default;
    InfoDictionary(std::initializer_list<Member> members);

    // Replaces the value in place when the key exists, else appends.
    void set(std::string key, InfoValue value);
    void setString(std::string key, std::string v) { set(std::move(key), InfoValue(std::move(v))); }
    void setInt(std::string key, int64_t v) { set(std::move(key), InfoValue(v)); }
    void setReal(std::string key, double v) { set(std::move(key), InfoValue(v)); }
    bool erase(std::string_view key);

    bool contains(std::string_view key) const { return find(key) != nullptr; }
    const InfoValue* find(std::string_view key) const;
    // Each answers nothing when the key is absent or holds another kind of value.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<int64_t> integer(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;

    size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

    Json toJson() const;
    // Accepts an object whose members are strings or numbers. An integer beyond the
    // 64-bit signed range, or any other kind of member, is an error naming the key.
    static Result<InfoDictionary> fromJson(const Json& json);

    Result<std::string> compact() const { return writeCompactJson(toJson()); }
    Result<std::string> indented() const { return writeIndentedJson(toJson()); }
    static Result<InfoDictionary> parse(std::string_view text, const JsonLimits& limits = {});

    // Same members in the same order with the same kinds and values.
    bool operator==(const InfoDictionary& other) const = default;

private:
    std::vector<Member> members_;
};

} // namespace qm
