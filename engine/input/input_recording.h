#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"

namespace engine {

// What a recording says about the race it was made in.
struct InputRecordingHeader {
    int version = 1;
    std::string level;  // the scene it was played in
    std::uint64_t seed = 0;
};

// A recording that cannot be read: the file, the line (from 1; 0 when the file itself cannot be
// read) and why.
class InputRecordingError : public std::runtime_error {
public:
    InputRecordingError(std::string file, int line, std::string reason);
    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string file_;
    int line_;
    std::string reason_;
};

// Every frame of a race as the input module saw it: the real time step the frame was ticked
// with and the events that reached the engine in it. Ticking a fresh engine on the same level
// and seed with those steps, the events coming from an InputReplay, plays the same race bit for
// bit, whatever the frame rate it was played at.
//
// On disk it is JSON lines: a header, then one line a frame, numbered from 1:
//   {"format": "quillfen-input", "version": 1, "level": "race", "seed": 0}
//   {"frame": 1, "dt": 0.016666668, "events": [{"type": "PointerDown", "position": [640, 360]}]}
//   {"frame": 2, "dt": 0.016666668}
// Numbers are written in full, so that every float reads back as the same float.
class InputRecording {
public:
    static constexpr int kFormatVersion = 1;

    struct Frame {
        float deltaTime = 0;
        std::uint32_t firstEvent = 0;
        std::uint32_t eventCount = 0;
    };

    InputRecordingHeader header;

    std::size_t FrameCount() const { return frames_.size(); }
    float DeltaTime(std::size_t frame) const { return frames_[frame].deltaTime; }
    std::span<const InputEvent> EventsOf(std::size_t frame) const;
    void AddFrame(float deltaTime, std::span<const InputEvent> events);

    std::string ToText() const;
    // Written to a temporary file beside `path` and renamed over it.
    void Save(const std::filesystem::path& path) const;

    // The whole file is read and checked before anything is returned: a line that is not what
    // a recording holds throws InputRecordingError with its number, so nothing runs on half a
    // recording. `file` names it in messages.
    static InputRecording Parse(std::string_view text, const std::string& file);
    static InputRecording Load(const std::filesystem::path& path);

private:
    std::vector<Frame> frames_;
    std::vector<InputEvent> events_;
};

// Attached to the input module (InputSystem::SetRecorder), it records every frame from then on.
class InputRecorder {
public:
    explicit InputRecorder(InputRecordingHeader header) { recording_.header = std::move(header); }

    void Record(float deltaTime, std::span<const InputEvent> events) {
        recording_.AddFrame(deltaTime, events);
    }
    const InputRecording& Recording() const { return recording_; }

private:
    InputRecording recording_;
};

// A recording's events as a source: the first frame it is asked for gets the recording's first
// frame, and so on. Tick the engine with the recording's own time steps (DeltaTime) alongside.
class InputReplay : public InputSource {
public:
    explicit InputReplay(InputRecording recording) : recording_(std::move(recording)) {}

    void Collect(const Clock& clock, std::vector<InputEvent>& events) override;
    bool Finished() const { return next_ >= recording_.FrameCount(); }

private:
    InputRecording recording_;
    std::size_t next_ = 0;
};

}  // namespace engine
