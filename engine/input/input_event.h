#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector2.h"

namespace engine {

struct Clock;

// The keyboard keys the game reads. Content and recordings name them ("Space", "LeftArrow").
enum class Key : std::uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    Count,
};
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// One thing a device reports: the pointer (a finger or the mouse) goes down, moves or comes up
// at a screen position in pixels, or a key goes down or up.
struct InputEvent {
    enum class Type : std::uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

    Type type = Type::PointerMove;
    Vector2 position;
    Key key = Key::None;

    static InputEvent PointerDown(Vector2 at) { return {Type::PointerDown, at, Key::None}; }
    static InputEvent PointerMove(Vector2 to) { return {Type::PointerMove, to, Key::None}; }
    static InputEvent PointerUp(Vector2 at) { return {Type::PointerUp, at, Key::None}; }
    static InputEvent KeyDown(Key key) { return {Type::KeyDown, {}, key}; }
    static InputEvent KeyUp(Key key) { return {Type::KeyUp, {}, key}; }

    friend bool operator==(const InputEvent& a, const InputEvent& b) {
        return a.type == b.type && a.position.x == b.position.x && a.position.y == b.position.y &&
               a.key == b.key;
    }
};

// A device as the engine sees it: at the start of every frame it hands over the events that
// reached it since the last one, in the order they happened. A scripted timeline (tests, bots),
// a replayed recording and the window's mouse, touch and keys all feed the frame this way.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Collect(const Clock& clock, std::vector<InputEvent>& events) = 0;
};

}  // namespace engine
