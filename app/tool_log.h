#pragma once

#include <ostream>

#include "engine/core/log.h"

namespace quillrun {

// The log of a tool's run: errors and warnings that game code logs go to the tool's error
// stream, with the object they concern, and errors are counted, so that a tool can refuse to
// save what an operation that failed left behind. Attached for its lifetime.
class ToolLog : public engine::LogSink {
public:
    explicit ToolLog(std::ostream& errors) : errors_(errors) { engine::Log::AddSink(this); }
    ~ToolLog() override { engine::Log::RemoveSink(this); }
    ToolLog(const ToolLog&) = delete;
    ToolLog& operator=(const ToolLog&) = delete;

    void Write(const engine::LogEntry& entry) override {
        if (entry.level != engine::LogLevel::Error && entry.level != engine::LogLevel::Warning)
            return;
        if (!entry.contextName.empty()) errors_ << entry.contextName << ": ";
        errors_ << entry.text << '\n';
        if (entry.level == engine::LogLevel::Error) ++errors;
    }
    int errors = 0;

private:
    std::ostream& errors_;
};

}  // namespace quillrun
