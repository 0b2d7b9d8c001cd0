#pragma once

#include <bitset>

#include "engine/input/input_event.h"
#include "engine/math/vector2.h"

namespace engine {

// The pointer as the frame's events left it: whether it is pressed, where it is, where the
// current press began, and how far it moved in this frame.
struct PointerState {
    bool pressed = false;
    // The current press began on what lies over the scene (a PointerOverlay), which keeps it
    // until the release: the actions read neither the press nor its drag.
    bool pressTaken = false;
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;

    // Held by a press that the actions may read.
    bool ActionPressed() const { return pressed && !pressTaken; }
};

// Which keys are held, and which went down or up in this frame.
class KeyboardState {
public:
    bool IsHeld(Key key) const { return held_[Index(key)]; }
    bool WentDown(Key key) const { return down_[Index(key)]; }
    bool WentUp(Key key) const { return up_[Index(key)]; }

    void Press(Key key);
    void Release(Key key);
    void BeginFrame();

private:
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    std::bitset<kKeyCount> held_, down_, up_;
};

// Both devices' state, brought up to date event by event.
struct DeviceState {
    PointerState pointer;
    KeyboardState keyboard;

    // What lasts only a frame (the pointer's motion, keys that went down or up) starts afresh.
    void BeginFrame();
    void Apply(const InputEvent& event);
};

}  // namespace engine
