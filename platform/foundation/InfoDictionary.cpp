/*
 * Stores a parameter dictionary as a vector of key/value pairs searched linearly, which keeps
 * insertion order and makes equality order-sensitive. Setters and getters share the same scan by
 * key, and the typed getters answer only when the stored alternative matches. JSON conversion maps
 * each variant alternative to the matching JSON kind and back, refusing anything else.
 */
#include "platform/foundation/InfoDictionary.h"

#include <limits>

namespace qm {

InfoDictionary::InfoDictionary(std::initializer_list<Member> members)
{
    // Going through set means a repeated key keeps its first position and takes the last value
    // given.
    for (const auto& m : members)
        set(m.first, m.second);
}

void InfoDictionary::set(std::string key, InfoValue value)
{
    for (auto& m : members_) {
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
    }
    members_.emplace_back(std::move(key), std::move(value));
}

bool InfoDictionary::erase(std::string_view key)
{
    for (auto it = members_.begin(); it != members_.end(); ++it) {
        if (it->first == key) {
            // Only the first match needs removing, since set never stores a key twice.
            members_.erase(it);
            return true;
        }
    }
    return false;
}

const InfoValue* InfoDictionary::find(std::string_view key) const
{
    for (const auto& m : members_)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

std::optional<std::string> InfoDictionary::string(std::string_view key) const
{
    const InfoValue* v = find(key);
    if (v && std::holds_alternative<std::string>(*v))
        return std::get<std::string>(*v);
    return std::nullopt;
}

std::optional<int64_t> InfoDictionary::integer(std::string_view key) const
{
    const InfoValue* v = find(key);
    if (v && std::holds_alternative<int64_t>(*v))
        return std::get<int64_t>(*v);
    return std::nullopt;
}

std::optional<double> InfoDictionary::real(std::string_view key) const
{
    const InfoValue* v = find(key);
    if (v && std::holds_alternative<double>(*v))
        return std::get<double>(*v);
    return std::nullopt;
}

Json InfoDictionary::toJson() const
{
    Json out = Json::object();
    for (const auto& member : members_)
        std::visit([&](const auto& v) { out[member.first] = v; }, member.second);
    return out;
}

Result<InfoDictionary> InfoDictionary::fromJson(const Json& json)
{
    if (!json.is_object())
        return Result<InfoDictionary>::failure("expected a JSON object");
    InfoDictionary dict;
    for (const auto& [key, v] : json.items()) {
        switch (v.type()) {
        case Json::value_t::string:
            dict.set(key, v.get<std::string>());
            break;
        // nlohmann gives this kind only to negative whole numbers; non-negative ones arrive as
        // unsigned below.
        case Json::value_t::number_integer:
            dict.set(key, v.get<int64_t>());
            break;
        case Json::value_t::number_unsigned: {
            uint64_t u = v.get<uint64_t>();
            // Anything above INT64_MAX, such as 9223372036854775808, is refused rather than
            // converted.
            if (u > uint64_t(std::numeric_limits<int64_t>::max()))
                return Result<InfoDictionary>::failure("\"" + key + "\": whole number out of the 64-bit range");
            dict.set(key, int64_t(u));
            break;
        }
        case Json::value_t::number_float:
            dict.set(key, v.get<double>());
            break;
        // Booleans, null, arrays and nested objects land here; the first such member ends the
        // parse with no partial result.
        default:
            return Result<InfoDictionary>::failure("\"" + key + "\": expected text or a number, found "
                                                   + std::string(v.type_name()));
        }
    }
    return dict;
}

Result<InfoDictionary> InfoDictionary::parse(std::string_view text, const JsonLimits& limits)
{
    auto json = parseJson(text, limits);
    // Size, depth and syntax errors from parseJson are passed on unchanged.
    if (!json)
        return json.error();
    return fromJson(*json);
}

} // namespace qm
