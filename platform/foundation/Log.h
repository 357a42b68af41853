#pragma once
// A tiny logger: one line per message on stderr, with a level. Secrets never go in:
// pass them through masked() first.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace qm {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    // The process logger, created on first use. Its threshold comes from
    // QUILLMERE_LOG_LEVEL (debug, info, warning, error); warning when unset.
    static Log& shared();

    void setLevel(LogLevel level);
    LogLevel level() const;
    // Replaces where lines go (stderr by default); an empty sink restores stderr.
    // Tests use it to read what was reported. The sink runs under the logger's lock
    // and must not log itself.
    void setSink(Sink sink);

    // Writes "quillmere: <level>: <message>" as one line. Line breaks and other control
    // characters inside the message are escaped so one call is always one line.
    void write(LogLevel level, std::string_view message);

    static const char* levelName(LogLevel level);
    static std::string oneLine(std::string_view message);

private:
    Log();
    mutable std::mutex mutex_;
    LogLevel level_ = LogLevel::Warning;
    Sink sink_;
};

inline void logDebug(std::string_view m) { Log::shared().write(LogLevel::Debug, m); }
inline void logInfo(std::string_view m) { Log::shared().write(LogLevel::Info, m); }
inline void logWarning(std::string_view m) { Log::shared().write(LogLevel::Warning, m); }
inline void logError(std::string_view m) { Log::shared().write(LogLevel::Error, m); }

// What may be printed in place of a secret: its length, never a character of it.
// masked("abc") == "****…(3 chars)".
std::string masked(std::string_view secret);

} // namespace qm
