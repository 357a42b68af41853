/*
 * Checks that the shared log drops messages below its level, sends one escaped line per message to
 * the sink, and that masked reveals only a length.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

TEST(LogTest, OneLinePerMessageAboveTheThreshold)
{
    std::vector<std::string> lines;
    Log& log = Log::shared();
    // The log is shared, so the level is saved here and restored, with the sink, afterwards.
    const LogLevel saved = log.level();
    log.setSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    log.setLevel(LogLevel::Info);
    logDebug("hidden");
    logInfo("first\nforged: line\r\x01");
    logError("second");
    log.setSink({});
    log.setLevel(saved);
    ASSERT_EQ(lines.size(), 2u);
    // Control characters are written as escapes, so one message cannot produce a second line.
    EXPECT_EQ(lines[0], "quillmere: info: first\\nforged: line\\r\\x01");
    EXPECT_EQ(lines[1], "quillmere: error: second");
}

TEST(LogTest, MaskedShowsOnlyTheLength)
{
    EXPECT_EQ(masked("0123456789abcdef"), "****…(16 chars)");
    EXPECT_EQ(masked(""), "****…(0 chars)");
}

} // namespace
} // namespace qm
