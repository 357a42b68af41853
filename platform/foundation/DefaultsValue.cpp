/*
 * Converts defaults values between their variant form and JSON, and reads them by kind. Each as*
 * reader returns nothing on a kind mismatch; asNumber alone widens a whole number to a real.
 * toJson walks lists and dictionaries recursively and stops at the first non-finite real,
 * prefixing the failing dictionary keys. fromJson walks JSON the other way and skips members it
 * cannot represent instead of failing the whole value.
 */
#include "platform/foundation/DefaultsValue.h"

#include <cmath>
#include <limits>

namespace qm {

DefaultsValue::DefaultsValue(const InfoValue& v)
{
    // Whichever alternative the info value holds is assigned directly to v_, which selects the
    // matching Storage kind.
    std::visit([this](const auto& x) { v_ = x; }, v);
}

DefaultsValue::DefaultsValue(const DefaultsValue& other) = default;
DefaultsValue::DefaultsValue(DefaultsValue&& other) noexcept = default;
DefaultsValue& DefaultsValue::operator=(const DefaultsValue& other) = default;
DefaultsValue& DefaultsValue::operator=(DefaultsValue&& other) noexcept = default;
DefaultsValue::~DefaultsValue() = default;

std::optional<bool> DefaultsValue::asBool() const
{
    if (auto p = std::get_if<bool>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<int64_t> DefaultsValue::asInteger() const
{
    if (auto p = std::get_if<int64_t>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<double> DefaultsValue::asReal() const
{
    if (auto p = std::get_if<double>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<double> DefaultsValue::asNumber() const
{
    if (auto p = std::get_if<double>(&v_))
        return *p;
    // Only the two number kinds answer; a bool is not read as 0 or 1.
    if (auto p = std::get_if<int64_t>(&v_))
        return double(*p);
    return std::nullopt;
}

Result<Json> DefaultsValue::toJson() const
{
    struct Visitor {
        Result<Json> operator()(bool b) const { return Json(b); }
        Result<Json> operator()(int64_t i) const { return Json(i); }
        Result<Json> operator()(double d) const
        {
            if (!std::isfinite(d))
                return Result<Json>::failure("a non-finite real cannot be stored");
            return Json(d);
        }
        Result<Json> operator()(const std::string& s) const { return Json(s); }
        // An error from any element is passed up unchanged, with no index added.
        Result<Json> operator()(const List& list) const
        {
            Json out = Json::array();
            for (const auto& item : list) {
                auto j = item.toJson();
                if (!j)
                    return j;
                out.push_back(std::move(*j));
            }
            return out;
        }
        Result<Json> operator()(const Dictionary& dict) const
        {
            Json out = Json::object();
            for (const auto& [key, item] : dict) {
                auto j = item.toJson();
                // Nested failures build a key path. Example: a non-finite real at dict["a"]["b"]
                // reports "\"a\": \"b\": a non-finite real cannot be stored".
                if (!j)
                    return Result<Json>::failure("\"" + key + "\": " + j.error().message);
                out[key] = std::move(*j);
            }
            return out;
        }
    };
    return std::visit(Visitor{}, v_);
}

std::optional<DefaultsValue> DefaultsValue::fromJson(const Json& json)
{
    // Null and any kind not listed reach default and answer nothing.
    switch (json.type()) {
    case Json::value_t::boolean:
        return DefaultsValue(json.get<bool>());
    case Json::value_t::number_integer:
        return DefaultsValue(json.get<int64_t>());
    case Json::value_t::number_unsigned: {
        uint64_t u = json.get<uint64_t>();
        // Unsigned values up to the int64_t maximum stay whole; larger ones become a real, rounded
        // to the nearest double.
        if (u <= uint64_t(std::numeric_limits<int64_t>::max()))
            return DefaultsValue(int64_t(u));
        return DefaultsValue(double(u));
    }
    case Json::value_t::number_float: {
        // Only reachable for values built in memory (the parser refuses "1e999"): an
        // infinity could never be written back and would make every later write fail.
        double d = json.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return DefaultsValue(d);
    }
    case Json::value_t::string:
        // Built in place from the string reference, which selects the std::string constructor.
        return std::optional<DefaultsValue>(std::in_place, json.get_ref<const std::string&>());
    case Json::value_t::array: {
        List list;
        list.reserve(json.size());
        // An item that fromJson rejects is skipped, so [1, null, 2] reads back as a list of two
        // whole numbers.
        for (const auto& item : json)
            if (auto v = fromJson(item))
                list.push_back(std::move(*v));
        return std::optional<DefaultsValue>(std::in_place, std::move(list));
    }
    case Json::value_t::object: {
        Dictionary dict;
        // A rejected member is dropped together with its key, so {"a": null} reads back as an
        // empty dictionary.
        for (const auto& [key, item] : json.items())
            if (auto v = fromJson(item))
                dict.insert_or_assign(key, std::move(*v));
        return std::optional<DefaultsValue>(std::in_place, std::move(dict));
    }
    default:
        return std::nullopt;
    }
}

} // namespace qm
