#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/input/input_event.h"

namespace engine {

// A timeline of pointer and key events, for tests and bots: each cue reaches the engine in the
// first frame whose real time (the unscaled clock) has come to its time; events queued with
// Queue reach it in the next frame. Cues of the same time keep the order they were given in.
class ScriptedInput : public InputSource {
public:
    // Room for the few events a bot queues in a frame, so that its first lift in the middle of
    // a race does not go to the heap.
    ScriptedInput() { queued_.reserve(kQueuedPerFrame); }

    ScriptedInput& At(double seconds, InputEvent event);
    ScriptedInput& PressAt(double seconds, Vector2 position) {
        return At(seconds, InputEvent::PointerDown(position));
    }
    ScriptedInput& MoveAt(double seconds, Vector2 position) {
        return At(seconds, InputEvent::PointerMove(position));
    }
    ScriptedInput& ReleaseAt(double seconds, Vector2 position) {
        return At(seconds, InputEvent::PointerUp(position));
    }
    ScriptedInput& KeyDownAt(double seconds, Key key) {
        return At(seconds, InputEvent::KeyDown(key));
    }
    ScriptedInput& KeyUpAt(double seconds, Key key) { return At(seconds, InputEvent::KeyUp(key)); }

    void Queue(InputEvent event) { queued_.push_back(event); }
    // Every cue has been delivered.
    bool Finished() const { return next_ >= cues_.size() && queued_.empty(); }

    void Collect(const Clock& clock, std::vector<InputEvent>& events) override;

private:
    static constexpr std::size_t kQueuedPerFrame = 8;

    std::vector<std::pair<double, InputEvent>> cues_;
    std::size_t next_ = 0;
    std::vector<InputEvent> queued_;
};

}  // namespace engine
