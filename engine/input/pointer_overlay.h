#pragma once

namespace engine {

struct InputEvent;

// What lies over the scene and sees the pointer before the actions do (the user interface).
// The input module hands it every pointer event as it applies it; a press it takes is its own
// until the pointer comes up, so that pressing a button on the screen is not also the player's
// finger on the game.
class PointerOverlay {
public:
    virtual ~PointerOverlay() = default;
    // Whether it takes the press, for a PointerDown; for a move or a release the answer is not
    // asked for.
    virtual bool OnPointerEvent(const InputEvent& event) = 0;
};

}  // namespace engine
