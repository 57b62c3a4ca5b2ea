// The log behind spdlog: this file is the only one that includes it.
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>

namespace tg {
namespace {

// Turns messages into frame-stamped records and hands them to the console, an optional file and
// the listeners. One shared LogState holds the switches, the loggers and the listeners, and the
// static Log methods work on it. The calls for each level end in Log::write, which formats a line
// for the loggers but gives listeners the record itself. LogCapture is such a listener, registered
// for as long as it lives.
struct LogState {
    std::uint64_t frame = 0;
    bool tracing = false;
    bool console = true;
    std::shared_ptr<spdlog::logger> consoleLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    std::map<int, Log::Listener> listeners;
    int nextListener = 1;
};

// Built on first use, so logging also works from static initialisers in other source files.
LogState& state() {
    static LogState s;
    return s;
}

std::shared_ptr<spdlog::logger> makeConsole() {
    auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    // Constructed directly instead of through spdlog's factories, so the logger doesn't enter
    // spdlog's global registry of names.
    auto logger = std::make_shared<spdlog::logger>("townguard", sink);
    // Prints the bare text, because LogRecord::line() already supplies the frame and level.
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    return logger;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Trace: return "trace";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

std::string LogRecord::line() const {
    std::string s = "F" + std::to_string(frame) + " " + logLevelName(level) + " ";
    s += message;
    return s;
}

void Log::info(std::string_view m) { write(LogLevel::Info, m); }
void Log::warn(std::string_view m) { write(LogLevel::Warn, m); }
void Log::error(std::string_view m) { write(LogLevel::Error, m); }
// The tracing switch is tested here and not in write(), so write(LogLevel::Trace, ...) goes
// through even with tracing off.
void Log::trace(std::string_view m) {
    if (state().tracing) write(LogLevel::Trace, m);
}

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    LogRecord record{s.frame, level, std::string(message)};
    // The line is built only if a logger will print it; listeners don't need it.
    if (s.console || s.fileLogger) {
        const std::string line = record.line();
        if (s.console) {
            if (!s.consoleLogger) s.consoleLogger = makeConsole();
            // Sent at spdlog's info level whatever the record's own level, which is already part
            // of the text.
            s.consoleLogger->info(line);
        }
        if (s.fileLogger) s.fileLogger->info(line);
    }
    // A listener may remove itself while being told; walk a copy of the ids.
    std::vector<int> ids;
    ids.reserve(s.listeners.size());
    for (auto& [id, fn] : s.listeners) ids.push_back(id);
    for (int id : ids) {
        // Looked up again because an earlier listener may have removed this one. A listener added
        // during the loop isn't in ids and first hears the next record.
        auto it = s.listeners.find(id);
        if (it != s.listeners.end()) it->second(record);
    }
}

bool Log::tracing() { return state().tracing; }
void Log::setTracing(bool on) { state().tracing = on; }
void Log::setFrame(std::uint64_t frame) { state().frame = frame; }
std::uint64_t Log::frame() { return state().frame; }
void Log::setConsole(bool on) { state().console = on; }

bool Log::setFile(const std::string& path) {
    try {
        // The second argument truncates an existing file, so its old contents are lost.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        auto logger = std::make_shared<spdlog::logger>("townguard-file", sink);
        logger->set_pattern("%v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::trace);
        // Assigned last, so if opening throws, a file logger set earlier stays in use and also
        // receives the error below.
        state().fileLogger = logger;
        return true;
    } catch (const std::exception& e) {
        error(std::string("log: cannot write the log file ") + path + ": " + e.what());
        return false;
    }
}

void Log::closeFile() { state().fileLogger.reset(); }

void Log::flush() {
    if (state().consoleLogger) state().consoleLogger->flush();
    if (state().fileLogger) state().fileLogger->flush();
}

// Ids start at 1 and aren't reused, so removing an id twice can't hit a later listener. As map
// keys they also make listeners run in the order they were added.
int Log::addListener(Listener listener) {
    int id = state().nextListener++;
    state().listeners.emplace(id, std::move(listener));
    return id;
}

void Log::removeListener(int id) { state().listeners.erase(id); }

LogCapture::LogCapture() {
    // The callback holds this object's address, so the capture must stay in place until its
    // destructor unregisters it.
    id_ = Log::addListener([this](const LogRecord& r) { records_.push_back(r); });
}
LogCapture::~LogCapture() { Log::removeListener(id_); }

std::vector<std::string> LogCapture::messages(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& r : records_)
        if (r.level == level) out.push_back(r.message);
    return out;
}

bool LogCapture::contains(LogLevel level, std::string_view message) const { return count(level, message) > 0; }

// Case matters, and an empty part matches any record of that level.
bool LogCapture::containsSubstring(LogLevel level, std::string_view part) const {
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
        return r.level == level && r.message.find(part) != std::string::npos;
    });
}

// Compares the whole message without the frame and level prefix: "Enemy" doesn't count "Enemy :3".
std::size_t LogCapture::count(LogLevel level, std::string_view message) const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
        return r.level == level && r.message == message;
    }));
}

}  // namespace tg
