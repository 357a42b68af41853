/*
 * Keeps one process-wide logger whose threshold, sink and writes are all guarded by one mutex.
 * write filters by level, formats a prefixed line with control bytes escaped, then hands it to the
 * sink or to stderr.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {

namespace {

LogLevel levelFromEnvironment()
{
    // Read once, when shared() first builds the logger; unknown values, like an unset one, give
    // Warning.
    const char* v = std::getenv("QUILLMERE_LOG_LEVEL");
    if (!v)
        return LogLevel::Warning;
    if (std::strcmp(v, "debug") == 0)
        return LogLevel::Debug;
    if (std::strcmp(v, "info") == 0)
        return LogLevel::Info;
    if (std::strcmp(v, "error") == 0)
        return LogLevel::Error;
    return LogLevel::Warning;
}

} // namespace

Log& Log::shared()
{
    // A function-local static, built thread-safely on the first call and kept for the run.
    static Log log;
    return log;
}

Log::Log() : level_(levelFromEnvironment()) {}

void Log::setLevel(LogLevel level)
{
    std::lock_guard lock(mutex_);
    level_ = level;
}

LogLevel Log::level() const
{
    std::lock_guard lock(mutex_);
    return level_;
}

void Log::setSink(Sink sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

const char* Log::levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

std::string Log::oneLine(std::string_view message)
{
    std::string out;
    out.reserve(message.size());
    // Bytes from 0x80 up pass unchanged, so UTF-8 text survives, while byte 0x07 becomes \x07.
    for (unsigned char c : message) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += char(c);
    }
    return out;
}

void Log::write(LogLevel level, std::string_view message)
{
    std::lock_guard lock(mutex_);
    // Relies on the enum's numeric order, with Debug lowest.
    if (level < level_)
        return;
    std::string line = "quillmere: ";
    line += levelName(level);
    line += ": ";
    line += oneLine(message);
    // The sink gets the line without a trailing newline; stderr gets one, followed by an immediate
    // flush.
    if (sink_) {
        sink_(level, line);
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string masked(std::string_view secret)
{
    return "****…(" + std::to_string(secret.size()) + " chars)";
}

} // namespace qm
