// The game's log: one record a line, `F<frame> <level> <message>`, on standard output and
// optionally in a file. Listeners see every record (tests use LogCapture).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

enum class LogLevel { Trace, Info, Warn, Error };

const char* logLevelName(LogLevel level);

struct LogRecord {
    std::uint64_t frame = 0;
    LogLevel level = LogLevel::Info;
    std::string message;

    std::string line() const;  // "F12 info Enemy :3"
};

class Log {
public:
    static void info(std::string_view message);
    static void warn(std::string_view message);
    static void error(std::string_view message);
    // Engine events; written only when tracing is on (`--trace`).
    static void trace(std::string_view message);
    static void write(LogLevel level, std::string_view message);

    static bool tracing();
    static void setTracing(bool on);

    // The frame number printed in front of every record; the frame loop keeps it current.
    static void setFrame(std::uint64_t frame);
    static std::uint64_t frame();

    // Standard output is on by default; tests switch it off.
    static void setConsole(bool on);
    // Also write every record to this file; returns false (and logs why) when it cannot be opened.
    static bool setFile(const std::string& path);
    static void closeFile();
    static void flush();

    using Listener = std::function<void(const LogRecord&)>;
    static int addListener(Listener listener);
    static void removeListener(int id);
};

// Collects every record written while it lives; handy in tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return records_; }
    std::vector<std::string> messages(LogLevel level) const;
    bool contains(LogLevel level, std::string_view message) const;
    bool containsSubstring(LogLevel level, std::string_view part) const;
    std::size_t count(LogLevel level, std::string_view message) const;
    void clear() { records_.clear(); }

private:
    std::vector<LogRecord> records_;
    int id_ = 0;
};

}  // namespace tg
