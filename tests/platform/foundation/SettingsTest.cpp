/*
 * Checks how settings are built from TOML text plus an environment map, with each key's value
 * tagged by where it came from. Any key can be overridden from the environment under a prefixed
 * upper-case name, and keys with no declared kind are type-checked only when read. Errors name the
 * file and line, or the environment variable. Secret-looking keys are masked in descriptions, and
 * their text is kept out of parse errors. Loading either searches the config folder, where a
 * missing file is no error, or reads a named file, which must exist.
 */
#include "platform/foundation/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// 64 characters, so the masked length in descriptions can be checked.
const std::string kKey(64, 'a');

std::string sampleToml()
{
    return "discovery_base = \"http://127.0.0.1:8080\"\n"
           "generation_key = \"" + kKey + "\"\n"
           "store_url = \"https://store.example/app\"\n"
           "keyboard_height = 291\n"
           "scale = 2.0\n"
           "\n"
           "[service]\n"
           "host = \"127.0.0.1\"\n"
           "port = 8123\n"
           "verbose = true\n"
           "refusal_list = \"refused.txt\"\n";
}

TEST(SettingsTest, ReadsTheFileAndLetsTheEnvironmentOverrideKeyByKey)
{
    auto s = Settings::parse(sampleToml(), "config.toml",
                             environmentFrom({{"QUILLMERE_SCALE", "3"},
                                              {"QUILLMERE_TOOL_KEY", "tool-secret"},
                                              {"QUILLMERE_SERVICE_PORT", "9000"},
                                              {"QUILLMERE_STORE_URL", ""}})); // empty counts as unset
    ASSERT_TRUE(s.ok()) << s.error().message;
    EXPECT_EQ(s->discoveryBase(), "http://127.0.0.1:8080");
    EXPECT_EQ(s->generationKey(), kKey);
    EXPECT_EQ(s->toolKey(), "tool-secret");
    EXPECT_EQ(s->storeUrl(), "https://store.example/app");
    // The whole number 291 in the file reads back as a real.
    EXPECT_EQ(s->keyboardHeight(), 291.0);
    EXPECT_EQ(s->scale(), 3.0);
    EXPECT_EQ(s->integerValue("service.port").value(), 9000);
    EXPECT_EQ(s->stringValue("service.host").value(), "127.0.0.1");
    EXPECT_EQ(s->boolValue("service.verbose").value(), true);
    // The origin is the variable's name for an override and file:line for a value from the file.
    EXPECT_EQ(s->raw("service.port")->origin, "QUILLMERE_SERVICE_PORT");
    EXPECT_EQ(s->raw("service.host")->origin, "config.toml:8");
}

TEST(SettingsTest, NothingHasABuiltInValue)
{
    auto s = Settings::parse("", "config.toml", environmentFrom({}));
    ASSERT_TRUE(s.ok());
    EXPECT_FALSE(s->generationKey().has_value());
    EXPECT_FALSE(s->toolKey().has_value());
    EXPECT_FALSE(s->discoveryBase().has_value());
    EXPECT_FALSE(s->scale().has_value());
    EXPECT_FALSE(s->feedbackMail().has_value());
    EXPECT_FALSE(s->integerValue("service.port").value().has_value());
    // With nothing set, the description is empty text.
    EXPECT_EQ(s->describe(), "");
}

TEST(SettingsTest, WrongKindsAndMalformedFilesAreErrorsWithFileAndLine)
{
    struct Case {
        std::string name;
        std::string toml;
        std::map<std::string, std::string> env;
        std::string expected; // part of the message
    };
    const std::vector<Case> cases = {
        {"key not text", "\n\ngeneration_key = 5\n", {}, "cfg.toml:3: generation_key must be text"},
        {"scale not a number", "scale = \"big\"\n", {}, "cfg.toml:1: scale must be a number"},
        {"scale zero", "scale = 0\n", {}, "cfg.toml:1: scale must be above 0"},
        {"negative keyboard", "keyboard_height = -1.5\n", {}, "keyboard_height must be 0 or more"},
        {"env not a number", "", {{"QUILLMERE_KEYBOARD_HEIGHT", "tall"}}, "QUILLMERE_KEYBOARD_HEIGHT: keyboard_height"},
        {"syntax", "a = 1\nb = = 2\n", {}, "cfg.toml:2:"},
        {"unclosed table", "[service\nport = 1\n", {}, "cfg.toml:1:"},
        {"array", "a = 1\nlist = [1, 2]\n", {}, "cfg.toml:2: list"},
    };
    for (const auto& c : cases) {
        auto s = Settings::parse(c.toml, "cfg.toml", environmentFrom(c.env));
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_NE(s.error().message.find(c.expected), std::string::npos) << c.name << ": " << s.error().message;
    }

    auto s = Settings::parse("[service]\nport = \"eighty\"\n", "cfg.toml", environmentFrom({}));
    // service.port has no declared kind, so the string loads without complaint and the wrong kind
    // shows only when integerValue reads it.
    ASSERT_TRUE(s.ok()) << "extra keys are checked when read, not at load";
    auto port = s->integerValue("service.port");
    ASSERT_FALSE(port.ok());
    EXPECT_EQ(port.error().message, "cfg.toml:2: service.port must be a whole number, found text");
}

TEST(SettingsTest, SecretsAreMaskedInDescriptionsAndErrors)
{
    auto s = Settings::parse(sampleToml() + "[service.auth]\nclient_secret = \"hunter2\"\n", "config.toml",
                             environmentFrom({{"QUILLMERE_TOOL_KEY", "tool-secret-value"}}));
    ASSERT_TRUE(s.ok());
    const std::string d = s->describe();
    EXPECT_EQ(d.find(kKey), std::string::npos);
    EXPECT_EQ(d.find("tool-secret-value"), std::string::npos);
    EXPECT_EQ(d.find("hunter2"), std::string::npos);
    // A masked value shows four stars and its length, then two spaces, a hash and the origin. The
    // 17 here is the length of the variable's value.
    EXPECT_NE(d.find("generation_key = ****…(64 chars)  # config.toml:2\n"), std::string::npos) << d;
    EXPECT_NE(d.find("tool_key = ****…(17 chars)  # QUILLMERE_TOOL_KEY\n"), std::string::npos) << d;
    EXPECT_NE(d.find("service.auth.client_secret = ****…(7 chars)"), std::string::npos) << d;
    EXPECT_NE(d.find("store_url = \"https://store.example/app\""), std::string::npos) << d;
    EXPECT_NE(d.find("service.port = 8123"), std::string::npos) << d;
    // The real keeps its decimal point, written as 2.0 and not 2.
    EXPECT_NE(d.find("scale = 2.0  # config.toml:5"), std::string::npos) << d;

    // A syntax error on a secret's line must not quote the line.
    auto bad = Settings::parse("generation_key = \"abcdef0123\n", "cfg.toml", environmentFrom({}));
    // The closing quote is missing, which makes this a syntax error on the secret's own line.
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message.find("abcdef"), std::string::npos) << bad.error().message;
    EXPECT_NE(bad.error().message.find("cfg.toml:1"), std::string::npos);

    // Each name here has key, secret, password, token or auth as a whole word. keys_file and
    // monkey below contain key only inside a longer word.
    for (const char* key : {"generation_key", "tool_key", "service.api_key", "key", "x.client_secret", "db.password",
                            "auth_token", "service.backend_auth"})
        EXPECT_TRUE(Settings::isSecretKey(key)) << key;
    for (const char* key : {"keyboard_height", "store_url", "service.port", "keys_file", "monkey", "service.backend"})
        EXPECT_FALSE(Settings::isSecretKey(key)) << key;
}

TEST(SettingsTest, LoadsFromTheConfigFolderOrAGivenFile)
{
    TempDir dir;
    const fs::path cfgHome = dir.path() / "xdg";
    // XDG_CONFIG_HOME points the default search at the temporary folder. The social URL comes only
    // from the environment.
    auto env = environmentFrom({{"XDG_CONFIG_HOME", cfgHome.string()}, {"QUILLMERE_SOCIAL_URL", "https://social"}});

    auto none = Settings::load(env);
    ASSERT_TRUE(none.ok()) << "a missing default file is no error";
    EXPECT_EQ(none->socialUrl(), "https://social");

    fs::create_directories(cfgHome / "quillmere");
    // The default file is config.toml inside the app's folder under the config home.
    std::ofstream(cfgHome / "quillmere" / "config.toml") << "feedback_mail = \"help@example.org\"\n";
    auto fromFolder = Settings::load(env);
    ASSERT_TRUE(fromFolder.ok());
    EXPECT_EQ(fromFolder->feedbackMail(), "help@example.org");

    const fs::path given = dir.path() / "service.toml";
    // The unclosed array makes the named file fail to parse, and the message starts with the
    // file's full path.
    std::ofstream(given) << "port = 1\nscale = [\n";
    auto broken = Settings::loadFile(given, env);
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().message.find(given.string() + ":"), std::string::npos) << broken.error().message;
    EXPECT_FALSE(Settings::loadFile(dir.path() / "absent.toml", env).ok()) << "--config names a file that must exist";
}

TEST(SettingsTest, EnvironmentNamesFollowTheKey)
{
    EXPECT_EQ(Settings::environmentName("generation_key"), "QUILLMERE_GENERATION_KEY");
    // The name is the prefix plus the key in upper case, with dots and hyphens turned into
    // underscores.
    EXPECT_EQ(Settings::environmentName("service.refusal-list"), "QUILLMERE_SERVICE_REFUSAL_LIST");
}

} // namespace
} // namespace qm
