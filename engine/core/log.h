#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
    ObjectId context;         // the object the line is about, if any
    std::string contextName;  // kept as text: the context may be gone by the time it is read
    std::string contextType;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// The engine's log. Every line goes to each attached sink; the console sink is attached from the
// start and writes to standard error.
class Log {
public:
    static void Info(std::string_view text, const Object* context = nullptr);
    static void Warning(std::string_view text, const Object* context = nullptr);
    static void Error(std::string_view text, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view text, const Object* context = nullptr);
    // How an exception caught at the engine boundary is reported.
    static void Exception(const std::exception& error, const Object* context = nullptr);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);

    // Lines below this level are not printed on the console (other sinks see everything).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
};

// Collects log lines while it lives; tests read them back. It also keeps the console quiet
// unless asked otherwise, so expected errors do not clutter test output.
class CapturedLog : public LogSink {
public:
    explicit CapturedLog(bool muteConsole = true);
    ~CapturedLog() override;
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    void Write(const LogEntry& entry) override { entries_.push_back(entry); }

    const std::vector<LogEntry>& Entries() const { return entries_; }
    int Count(LogLevel level) const;
    // True when some line of that level contains the text.
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    bool muted_;
};

}  // namespace engine
