#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/input_event.h"

union SDL_Event;

namespace engine {

// The window's devices as an input source: the mouse's left button is the finger, a touch
// screen's first finger is the finger too, and the keyboard's keys are keys. Positions are in
// the drawable's pixels from its bottom-left corner, as every source gives them. The window
// hands it its events as they come; the engine takes them at the start of the next frame.
class WindowInput : public InputSource {
public:
    // Takes what the event says of the devices, if anything; `windowSize` and `drawableSize`
    // (width, height) scale window coordinates into pixels.
    void Handle(const SDL_Event& event, const int windowSize[2], const int drawableSize[2]);
    // The window lost the focus: a press or keys held are let go, since their release will
    // reach another window.
    void ReleaseAll();

    void Collect(const Clock& clock, std::vector<InputEvent>& events) override;

private:
    void Push(InputEvent event);

    std::vector<InputEvent> pending_;
    bool pointerDown_ = false;
    Vector2 lastPosition_;
    std::int64_t finger_ = -1;  // the touch that is the finger, while it is down
    std::vector<Key> held_;
};

// The game's key for an SDL scancode; Key::None for keys the game does not read.
Key KeyOfScancode(int scancode);

}  // namespace engine
