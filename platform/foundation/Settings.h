#pragma once
// The installation's settings: config.toml, then QUILLMERE_* environment variables
// overriding it key by key (`scale` <- QUILLMERE_SCALE, `service.port` <-
// QUILLMERE_SERVICE_PORT). Nothing has a built-in value: a key that is set nowhere is
// missing. Secrets (keys named *_key, *secret, *password, *token, *_auth) are masked whenever
// settings are printed, and never appear in an error.

#include "platform/foundation/Environment.h"
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm {

using SettingValue = std::variant<bool, int64_t, double, std::string>;

struct SettingEntry {
    SettingValue value;
    std::string origin; // "<file>:<line>" or the environment variable's name
};

class Settings {
public:
    // Paths(env).configFile() when it exists (a missing file is no error), then env.
    static Result<Settings> load(const EnvLookup& env = processEnvironment());
    // The service's --config FILE: the file must exist.
    static Result<Settings> loadFile(const std::filesystem::path& file, const EnvLookup& env = processEnvironment());
    // TOML text named `source` in messages, then env.
    static Result<Settings> parse(std::string_view toml, std::string source, const EnvLookup& env);

    Settings() = default; // empty, no environment: every key missing

    // The settings the app and the CLI read. Each was type-checked at load.
    std::optional<std::string> discoveryBase() const { return text("discovery_base"); }
    std::optional<std::string> generationKey() const { return text("generation_key"); }
    std::optional<std::string> toolKey() const { return text("tool_key"); }
    std::optional<std::string> storeUrl() const { return text("store_url"); }
    std::optional<std::string> socialUrl() const { return text("social_url"); }
    std::optional<std::string> feedbackMail() const { return text("feedback_mail"); }
    std::optional<double> keyboardHeight() const { return number("keyboard_height"); }
    std::optional<double> scale() const { return number("scale"); }
    // Shared and saved pictures are written without their settings; off unless set.
    bool stripMetadata() const;

    // Any key, dotted for TOML tables ("service.port"). The environment wins over the
    // file; environment values are text and converted on request. A value of another
    // kind is an error naming where it came from.
    std::optional<SettingEntry> raw(std::string_view key) const;
    Result<std::optional<std::string>> stringValue(std::string_view key) const;
    Result<std::optional<int64_t>> integerValue(std::string_view key) const;
    Result<std::optional<double>> numberValue(std::string_view key) const; // whole or real
    Result<std::optional<bool>> boolValue(std::string_view key) const;

    // One "key = value  # origin" line per setting that is set, sorted, secrets masked.
    std::string describe() const;

    static bool isSecretKey(std::string_view key);
    // QUILLMERE_ + the key upper-cased, dots and dashes as underscores.
    static std::string environmentName(std::string_view key);
    // The keys listed above, in that order.
    static const std::vector<std::string>& knownKeys();

private:
    std::optional<std::string> text(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    Status validateKnown() const;

    std::map<std::string, SettingEntry, std::less<>> file_;
    EnvLookup env_;
};

} // namespace qm
