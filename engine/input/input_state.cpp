/*
 * Folds input events, one at a time, into the lasting state of the pointer and the keyboard.
 * BeginFrame comes before a frame's first Apply: it clears the per-frame marks and leaves held
 * keys, the press and the position standing. Events applied after it add up, so a later one does
 * not erase what an earlier one marked.
 */
#include "engine/input/input_state.h"

namespace engine {

void KeyboardState::Press(Key key) {
    if (key == Key::None || held_[Index(key)]) return;  // a held key repeats nothing
    held_[Index(key)] = true;
    down_[Index(key)] = true;
}

void KeyboardState::Release(Key key) {
    // A release of a key not held leaves no mark. down_ stays set, so a key pressed and released
    // in one frame reads as both.
    if (key == Key::None || !held_[Index(key)]) return;
    held_[Index(key)] = false;
    up_[Index(key)] = true;
}

void KeyboardState::BeginFrame() {
    down_.reset();
    up_.reset();
}

void DeviceState::BeginFrame() {
    pointer.delta = Vector2::Zero();
    pointer.pressedThisFrame = false;
    pointer.releasedThisFrame = false;
    keyboard.BeginFrame();
}

void DeviceState::Apply(const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::PointerDown:
            // Taken before position is overwritten, and summed: x going 10, 14, 11 in one frame
            // gives 4 - 3 = 1.
            pointer.delta += event.position - pointer.position;
            pointer.position = event.position;
            pointer.pressPosition = event.position;
            pointer.pressed = true;
            pointer.pressTaken = false;  // until the overlay, if any, takes it
            pointer.pressedThisFrame = true;
            break;
        case InputEvent::Type::PointerMove:
            pointer.delta += event.position - pointer.position;
            pointer.position = event.position;
            break;
        case InputEvent::Type::PointerUp:
            pointer.delta += event.position - pointer.position;
            pointer.position = event.position;
            pointer.pressed = false;
            pointer.pressTaken = false;
            pointer.releasedThisFrame = true;
            break;
        case InputEvent::Type::KeyDown:
            keyboard.Press(event.key);
            break;
        case InputEvent::Type::KeyUp:
            keyboard.Release(event.key);
            break;
    }
}

}  // namespace engine
