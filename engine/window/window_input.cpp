/*
 * Turns SDL's mouse, touch and keyboard events into the engine's input events and queues them
 * until the engine collects them. Mouse and touch share one pointer: pointerDown_ says whether it
 * is pressed, and finger_ names the touch that holds it, or is -1. Handle compares each press or
 * release with that state and with the held keys, so repeated or unmatched ones are dropped.
 * ReleaseAll ends what is held by queuing the releases itself, and Collect empties the queue in
 * arrival order.
 */
#include "engine/window/window_input.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

// Scancodes name physical key positions, so the result does not depend on the keyboard layout.
// Letters and the digits 1 to 9 are mapped by offset, which requires Key to list A to Z and Digit1
// to Digit9 in unbroken order: SDL_SCANCODE_C is 2 past A and gives Key::A + 2.
Key KeyOfScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    // SDL counts the digits from 1 to 9, then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        default:
            return Key::None;
    }
}

namespace {

// Window coordinates (points, y down from the top) to drawable pixels from the bottom-left.
Vector2 ToPixels(float x, float y, const int window[2], const int drawable[2]) {
    // A window of zero width or height would divide by zero; the scale falls back to 1.
    const float sx = window[0] > 0 ? static_cast<float>(drawable[0]) / window[0] : 1.0f;
    const float sy = window[1] > 0 ? static_cast<float>(drawable[1]) / window[1] : 1.0f;
    // Rows run from 0 to height - 1, hence the extra 1. With a window 720 high and a drawable 1440
    // high, y = 719 gives 0 and y = 0 gives 719 * 2 = 1438.
    return {x * sx, (static_cast<float>(window[1]) - 1.0f - y) * sy};
}

}  // namespace

void WindowInput::Push(InputEvent event) {
    pending_.push_back(event);
}

void WindowInput::Handle(const SDL_Event& event, const int windowSize[2],
                         const int drawableSize[2]) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A touch screen's fingers come as touch events; the mouse events SDL makes of them
            // would press twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A button event that changes nothing is dropped, such as the release that arrives
            // after ReleaseAll has already let the pointer go. While a finger holds the pointer
            // the mouse is ignored.
            if (down == pointerDown_ || finger_ >= 0) return;
            lastPosition_ = ToPixels(static_cast<float>(event.button.x),
                                     static_cast<float>(event.button.y), windowSize, drawableSize);
            pointerDown_ = down;
            Push(down ? InputEvent::PointerDown(lastPosition_)
                      : InputEvent::PointerUp(lastPosition_));
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0) return;
            lastPosition_ = ToPixels(static_cast<float>(event.motion.x),
                                     static_cast<float>(event.motion.y), windowSize, drawableSize);
            // Moves are queued with the button up as well, so hovering is reported too.
            Push(InputEvent::PointerMove(lastPosition_));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Normalised to the window, 0 to 1 from the top-left corner.
            const float x = event.tfinger.x * static_cast<float>(windowSize[0]);
            // Scaled to window points first so that touches go through the same conversion as the
            // mouse: x = 0.5 in a window 1280 wide becomes 640.
            const float y = event.tfinger.y * static_cast<float>(windowSize[1]);
            const Vector2 at = ToPixels(x, y, windowSize, drawableSize);
            const auto id = static_cast<std::int64_t>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                // A second finger, or a finger while the mouse button is down, cannot take over
                // the pointer.
                if (finger_ >= 0 || pointerDown_) return;  // one finger plays
                finger_ = id;
                pointerDown_ = true;
                Push(InputEvent::PointerDown(at));
            } else if (id == finger_) {
                if (event.type == SDL_FINGERUP) {
                    finger_ = -1;
                    pointerDown_ = false;
                    Push(InputEvent::PointerUp(at));
                } else {
                    Push(InputEvent::PointerMove(at));
                }
            }
            lastPosition_ = at;
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat of a held key is not a new press.
            if (event.key.repeat) return;
            const Key key = KeyOfScancode(event.key.keysym.scancode);
            if (key == Key::None) return;
            const bool down = event.type == SDL_KEYDOWN;
            const bool held = std::find(held_.begin(), held_.end(), key) != held_.end();
            // Passes only real changes: a second press of a held key is dropped, and so is the
            // release of a key that ReleaseAll has already let go.
            if (down == held) return;
            if (down) {
                held_.push_back(key);
            } else {
                std::erase(held_, key);
            }
            Push(down ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
            return;
        }
        default:
            return;
    }
}

void WindowInput::ReleaseAll() {
    if (pointerDown_) {
        pointerDown_ = false;
        // With no finger tracked, later motion and lifting of this touch no longer match and queue
        // nothing; a new touch can take the pointer.
        finger_ = -1;
        // No event supplies a position here, so the last known one is used.
        Push(InputEvent::PointerUp(lastPosition_));
    }
    for (Key key : held_) Push(InputEvent::KeyUp(key));
    held_.clear();
}

void WindowInput::Collect(const Clock&, std::vector<InputEvent>& events) {
    // Appended, so events already in the list from elsewhere stay. Clearing afterwards ensures
    // that each event is delivered once.
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

}  // namespace engine
