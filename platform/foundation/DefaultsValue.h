#pragma once
// One value of the user defaults: a bool, a 64-bit whole number, a 64-bit real, a text,
// a list or a dictionary of values. Whole and real are different kinds and stay so on
// disk: 1 reads back whole, 1.0 reads back real.

#include "platform/foundation/InfoDictionary.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qm {

class DefaultsValue {
public:
    using List = std::vector<DefaultsValue>;
    using Dictionary = std::map<std::string, DefaultsValue, std::less<>>;
    using Storage = std::variant<bool, int64_t, double, std::string, List, Dictionary>;

    DefaultsValue() : v_(false) {}
    DefaultsValue(bool v) : v_(v) {}
    DefaultsValue(int v) : v_(int64_t(v)) {}
    DefaultsValue(int64_t v) : v_(v) {}
    DefaultsValue(double v) : v_(v) {}
    DefaultsValue(std::string v) : v_(std::move(v)) {}
    DefaultsValue(const char* v) : v_(std::string(v)) {}
    DefaultsValue(List v) : v_(std::move(v)) {}
    DefaultsValue(Dictionary v) : v_(std::move(v)) {}
    DefaultsValue(const InfoValue& v);
    // Out of line: inlined copies of this recursive variant trip GCC's
    // maybe-uninitialized warning in every caller.
    DefaultsValue(const DefaultsValue& other);
    DefaultsValue(DefaultsValue&& other) noexcept;
    DefaultsValue& operator=(const DefaultsValue& other);
    DefaultsValue& operator=(DefaultsValue&& other) noexcept;
    ~DefaultsValue();

    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInteger() const { return std::holds_alternative<int64_t>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isList() const { return std::holds_alternative<List>(v_); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(v_); }

    // Strict readers: nothing when the value is of another kind.
    std::optional<bool> asBool() const;
    std::optional<int64_t> asInteger() const;
    std::optional<double> asReal() const;
    // A whole number or a real, read as a real.
    std::optional<double> asNumber() const;
    const std::string* asString() const { return std::get_if<std::string>(&v_); }
    const List* asList() const { return std::get_if<List>(&v_); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&v_); }

    const Storage& storage() const { return v_; }
    bool operator==(const DefaultsValue& other) const { return v_ == other.v_; }

    // JSON form: bool, integer, real (always with a fraction or exponent), string,
    // array, object. A non-finite real has none: toJson answers an error.
    Result<Json> toJson() const;
    // Nulls and non-finite reals are dropped (from lists and dictionaries alike): they
    // have no stored form.
    // An integer beyond the signed 64-bit range is read as a real.
    static std::optional<DefaultsValue> fromJson(const Json& json);

private:
    Storage v_;
};

} // namespace qm
