/*
 * Turns a log call into one entry and, under a process-wide lock, prints it to stderr if the
 * console settings allow, then passes it to the registered sinks. The level helpers and the
 * exception form all end in Write. A capture object is itself a sink, registered from construction
 * to destruction, and can mute the console for that time.
 */
#include "engine/core/log.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/core/ref.h"

namespace engine {
namespace {

// Engines on other threads (a batch of races) log too: one lock keeps the sinks' list, the
// console's settings and the lines themselves whole. It is recursive, as a sink may log or
// detach itself while it writes.
struct LogState {
    std::recursive_mutex lock;
    std::vector<LogSink*> sinks;
    LogLevel consoleLevel = LogLevel::Info;
    // A count, so captures nest: with two muting ones alive it is 2, and ending one leaves 1,
    // still muted. Being apart from consoleEnabled, it leaves that setting untouched.
    int consoleMutes = 0;
    bool consoleEnabled = true;
};

LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState state;
    return state;
}

// Reads the settings without locking, so the caller must hold the lock. The filters here concern
// the console only; sinks get the entry regardless.
void WriteConsole(const LogEntry& entry) {
    const LogState& s = State();
    if (!s.consoleEnabled || s.consoleMutes > 0 || entry.level < s.consoleLevel) return;
    if (entry.contextName.empty() && entry.contextType.empty()) {
        fmt::print(stderr, "[{}] {}\n", ToString(entry.level), entry.text);
    } else {
        fmt::print(stderr, "[{}] {} ({} '{}')\n", ToString(entry.level), entry.text,
                   entry.contextType, entry.contextName);
    }
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text, const Object* context) {
    LogEntry entry{level, std::string(text), {}, {}, {}};
    if (context) {
        entry.context = context->Id();
        entry.contextName = context->Name();
        entry.contextType = context->TypeName();
    }
    std::lock_guard hold(State().lock);
    WriteConsole(entry);
    // A sink may detach itself while writing: walk a copy.
    const std::vector<LogSink*> sinks = State().sinks;
    for (LogSink* sink : sinks) sink->Write(entry);
}

void Log::Info(std::string_view text, const Object* context) {
    Write(LogLevel::Info, text, context);
}
void Log::Warning(std::string_view text, const Object* context) {
    Write(LogLevel::Warning, text, context);
}
void Log::Error(std::string_view text, const Object* context) {
    Write(LogLevel::Error, text, context);
}

void Log::Exception(const std::exception& error, const Object* context) {
    // Missing links are the common case; naming them as such tells the reader where to look.
    if (dynamic_cast<const NullReferenceError*>(&error)) {
        Write(LogLevel::Error, std::string("NullReferenceError: ") + error.what(), context);
    } else {
        Write(LogLevel::Error, error.what(), context);
    }
}

// The list keeps a bare pointer and owns nothing: a sink must be removed before it dies.
void Log::AddSink(LogSink* sink) {
    std::lock_guard hold(State().lock);
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    std::lock_guard hold(State().lock);
    auto& sinks = State().sinks;
    // Drops every occurrence of a sink added twice; an unknown one changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard hold(State().lock);
    State().consoleLevel = level;
}
void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard hold(State().lock);
    State().consoleEnabled = enabled;
}

CapturedLog::CapturedLog(bool muteConsole) : muted_(muteConsole) {
    // Held across both steps, so no other thread's line falls between muting and registering;
    // AddSink locks again, which the recursive mutex permits.
    std::lock_guard hold(State().lock);
    if (muted_) ++State().consoleMutes;
    Log::AddSink(this);
}

CapturedLog::~CapturedLog() {
    // Waits for a write running on another thread to finish before the sink goes.
    std::lock_guard hold(State().lock);
    Log::RemoveSink(this);
    if (muted_) --State().consoleMutes;
}

int CapturedLog::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const LogEntry& e) { return e.level == level; }));
}

// A case-sensitive substring match; empty text matches any entry of that level.
bool CapturedLog::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

}  // namespace engine
