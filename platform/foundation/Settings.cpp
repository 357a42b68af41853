/*
 * Loads the TOML config into a flat map from dotted key to SettingEntry, a value with its
 * "file:line" origin, and lets a QUILLMERE_ environment variable override each key at lookup time.
 * parse flattens the table, then checks every known key's kind and range, so a bad value fails the
 * load. The typed getters report a wrong kind as an error, while text, number and stripMetadata
 * turn errors into nothing. Secret keys are kept out of parse errors and masked in describe.
 */
#include "platform/foundation/Settings.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <toml++/toml.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <sstream>

namespace qm {

namespace fs = std::filesystem;

namespace {

// Files above 1 MiB are refused by readFileBounded.
constexpr size_t kMaxConfigBytes = 1024 * 1024;

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string lineOf(std::string_view text, size_t line)
{
    size_t start = 0;
    for (size_t i = 1; i < line && start != std::string_view::npos; ++i) {
        start = text.find('\n', start);
        if (start != std::string_view::npos)
            ++start;
    }
    if (start == std::string_view::npos || start > text.size())
        return {};
    size_t end = text.find('\n', start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Whether a config line assigns to a secret key, so a parse error on it must not quote it.
bool lineHasSecret(const std::string& line)
{
    // The key is everything before '=' (the whole line when there is none), trimmed of blanks and
    // quotes: `  "api_key" = x` yields api_key.
    size_t eq = line.find('=');
    std::string key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    size_t first = key.find_first_not_of(" \t\"'");
    if (first == std::string::npos)
        return false;
    key = key.substr(first);
    while (!key.empty() && (key.back() == '"' || key.back() == '\''))
        key.pop_back();
    return Settings::isSecretKey(key);
}

std::string origin(const std::string& source, const toml::node& node)
{
    // E.g. "config.toml:12", the line where the value starts.
    return source + ":" + std::to_string(node.source().begin.line);
}

Status flatten(const toml::table& table, const std::string& prefix, const std::string& source,
               std::map<std::string, SettingEntry, std::less<>>& out)
{
    for (const auto& [k, node] : table) {
        // Nested tables become dotted keys: c = 1 under [a.b] is stored as "a.b.c".
        std::string key = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
        if (const auto* sub = node.as_table()) {
            Status s = flatten(*sub, key, source, out);
            if (!s)
                return s;
        } else if (const auto* v = node.as_string()) {
            out[key] = {v->get(), origin(source, node)};
        } else if (const auto* v = node.as_integer()) {
            out[key] = {int64_t(v->get()), origin(source, node)};
        } else if (const auto* v = node.as_floating_point()) {
            out[key] = {double(v->get()), origin(source, node)};
        } else if (const auto* v = node.as_boolean()) {
            out[key] = {bool(v->get()), origin(source, node)};
        } else {
            // Arrays, dates and other kinds fail the whole load at their first occurrence.
            return Status::failure(origin(source, node) + ": " + key
                                   + ": only text, numbers and true/false are supported");
        }
    }
    return success();
}

const char* kindName(const SettingValue& v)
{
    switch (v.index()) {
    case 0: return "true/false";
    case 1: return "a whole number";
    case 2: return "a real number";
    default: return "text";
    }
}

template <class T>
Result<std::optional<T>> wrongKind(const SettingEntry& e, std::string_view key, const char* wanted)
{
    return Result<std::optional<T>>::failure(e.origin + ": " + std::string(key) + " must be " + wanted
                                             + ", found " + kindName(e.value));
}

// Environment entries carry the variable name as origin (see raw), so only their text is parsed as
// a number or boolean; text "3" in the file stays text.
bool fromEnvText(const SettingEntry& e) { return e.origin.rfind("QUILLMERE_", 0) == 0; }

} // namespace

const std::vector<std::string>& Settings::knownKeys()
{
    static const std::vector<std::string> keys = {"discovery_base", "generation_key", "tool_key", "store_url",
                                                  "social_url",     "feedback_mail",  "keyboard_height", "scale",
                                                  "strip_metadata"};
    return keys;
}

bool Settings::isSecretKey(std::string_view key)
{
    std::string lower;
    for (char c : key)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    // Only the last dotted segment counts: "service.Auth_Token" is secret, "token_count" is not.
    std::string_view last = lower;
    if (auto dot = last.rfind('.'); dot != std::string_view::npos)
        last = last.substr(dot + 1);
    return last == "key" || endsWith(last, "_key") || endsWith(last, "secret") || endsWith(last, "password")
        || endsWith(last, "token") || endsWith(last, "_auth");
}

std::string Settings::environmentName(std::string_view key)
{
    // "discovery_base" becomes QUILLMERE_DISCOVERY_BASE; "a.b-c" and "a_b.c" both become
    // QUILLMERE_A_B_C.
    std::string name = "QUILLMERE_";
    for (char c : key) {
        if (c == '.' || c == '-')
            name += '_';
        else
            name += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

Result<Settings> Settings::parse(std::string_view text, std::string source, const EnvLookup& env)
{
    Settings settings;
    settings.env_ = env;
    try {
        toml::table table = toml::parse(text, source);
        Status s = flatten(table, "", source, settings.file_);
        if (!s)
            return s.error();
    } catch (const toml::parse_error& e) {
        size_t line = e.source().begin.line;
        std::string where = source + ":" + std::to_string(line) + ":" + std::to_string(e.source().begin.column);
        // The position is still reported, but the parser's description is replaced on secret
        // lines.
        std::string what = lineHasSecret(lineOf(text, line)) ? std::string("malformed value")
                                                              : std::string(e.description());
        return Result<Settings>::failure(where + ": " + what);
    }
    // env_ is set before validation, so environment overrides are checked as well.
    Status s = settings.validateKnown();
    if (!s)
        return s.error();
    return settings;
}

Result<Settings> Settings::loadFile(const fs::path& file, const EnvLookup& env)
{
    auto text = readFileBounded(file, kMaxConfigBytes);
    if (!text)
        return text.error();
    return parse(*text, file.string(), env);
}

Result<Settings> Settings::load(const EnvLookup& env)
{
    fs::path file = Paths(env).configFile();
    auto text = readFileBounded(file, kMaxConfigBytes);
    if (!text) {
        // A missing file loads as an empty config, still subject to the environment.
        if (text.error().code == ENOENT)
            return parse("", file.string(), env);
        return text.error();
    }
    return parse(*text, file.string(), env);
}

Status Settings::validateKnown() const
{
    // Any known key other than strip_metadata, keyboard_height and scale must be text.
    for (const auto& key : knownKeys()) {
        if (key == "strip_metadata") {
            auto v = boolValue(key);
            if (!v)
                return v.error();
        } else if (key == "keyboard_height" || key == "scale") {
            auto v = numberValue(key);
            if (!v)
                return v.error();
            if (*v) {
                double x = **v;
                // QUILLMERE_SCALE=inf parses through from_chars to infinity and is refused here,
                // as is scale = 0; keyboard_height may be 0.
                bool ok = std::isfinite(x) && (key == "scale" ? x > 0 : x >= 0);
                if (!ok)
                    return Status::failure(raw(key)->origin + ": " + key + " must be "
                                           + (key == "scale" ? "above 0" : "0 or more"));
            }
        } else {
            auto v = stringValue(key);
            if (!v)
                return v.error();
        }
    }
    return success();
}

std::optional<SettingEntry> Settings::raw(std::string_view key) const
{
    // The environment wins over the file: with scale = 2 in the file and QUILLMERE_SCALE=1.5, the
    // entry is text "1.5" with origin QUILLMERE_SCALE.
    if (env_) {
        std::string name = environmentName(key);
        if (auto v = env_(name))
            return SettingEntry{*v, name};
    }
    if (auto it = file_.find(key); it != file_.end())
        return it->second;
    return std::nullopt;
}

Result<std::optional<std::string>> Settings::stringValue(std::string_view key) const
{
    auto e = raw(key);
    // A missing key is success with nothing, unlike a key of the wrong kind.
    if (!e)
        return std::optional<std::string>();
    if (auto s = std::get_if<std::string>(&e->value))
        return std::optional<std::string>(*s);
    return wrongKind<std::string>(*e, key, "text");
}

Result<std::optional<int64_t>> Settings::integerValue(std::string_view key) const
{
    auto e = raw(key);
    if (!e)
        return std::optional<int64_t>();
    if (auto i = std::get_if<int64_t>(&e->value))
        return std::optional<int64_t>(*i);
    if (auto s = std::get_if<std::string>(&e->value); s && fromEnvText(*e)) {
        int64_t v = 0;
        // The whole text must be consumed: "12px" is rejected as a wrong kind.
        auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
        if (ec == std::errc() && end == s->data() + s->size())
            return std::optional<int64_t>(v);
    }
    return wrongKind<int64_t>(*e, key, "a whole number");
}

Result<std::optional<double>> Settings::numberValue(std::string_view key) const
{
    auto e = raw(key);
    if (!e)
        return std::optional<double>();
    if (auto d = std::get_if<double>(&e->value))
        return std::optional<double>(*d);
    // A whole number is widened, so scale = 2 reads as 2.0.
    if (auto i = std::get_if<int64_t>(&e->value))
        return std::optional<double>(double(*i));
    if (auto s = std::get_if<std::string>(&e->value); s && fromEnvText(*e)) {
        double v = 0;
        auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
        if (ec == std::errc() && end == s->data() + s->size())
            return std::optional<double>(v);
    }
    return wrongKind<double>(*e, key, "a number");
}

Result<std::optional<bool>> Settings::boolValue(std::string_view key) const
{
    auto e = raw(key);
    if (!e)
        return std::optional<bool>();
    if (auto b = std::get_if<bool>(&e->value))
        return std::optional<bool>(*b);
    if (auto s = std::get_if<std::string>(&e->value); s && fromEnvText(*e)) {
        // Only these exact spellings count; "TRUE" or "yes" is a wrong kind.
        if (*s == "true" || *s == "1")
            return std::optional<bool>(true);
        if (*s == "false" || *s == "0")
            return std::optional<bool>(false);
    }
    return wrongKind<bool>(*e, key, "true or false");
}

std::optional<std::string> Settings::text(std::string_view key) const
{
    auto v = stringValue(key);
    // Errors and absence both give nothing.
    return v ? *v : std::nullopt;
}

std::optional<double> Settings::number(std::string_view key) const
{
    auto v = numberValue(key);
    return v ? *v : std::nullopt;
}

bool Settings::stripMetadata() const
{
    auto v = boolValue("strip_metadata");
    // Missing or wrongly typed counts as false.
    return v && *v && **v;
}

std::string Settings::describe() const
{
    std::map<std::string, SettingEntry> all;
    for (const auto& [key, entry] : file_)
        all[key] = entry;
    // Known keys set only through the environment are added to the file's keys.
    for (const auto& key : knownKeys())
        if (auto e = raw(key))
            all[key] = *e;
    // File keys are re-read through raw so environment overrides show in their place.
    for (auto& [key, entry] : all)
        if (auto e = raw(key))
            entry = *e;

    std::ostringstream out;
    for (const auto& [key, entry] : all) {
        out << key << " = ";
        if (isSecretKey(key)) {
            if (auto s = std::get_if<std::string>(&entry.value))
                out << masked(*s);
            else
                out << "****";
        } else {
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        out << '"' << Log::oneLine(v) << '"';
                    else if constexpr (std::is_same_v<T, bool>)
                        out << (v ? "true" : "false");
                    else
                        out << Json(v).dump(); // 2.0 stays "2.0", all digits kept
                },
                entry.value);
        }
        // Each line ends with where its value came from, a file line or a variable name.
        out << "  # " << entry.origin << "\n";
    }
    return out.str();
}

} // namespace qm
