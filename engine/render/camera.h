#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

class EngineCore;

// A point of view the renderer draws the scene from. For now it holds what the game sets on it:
// the colour the view is cleared to, and whether it is a candidate for the main camera.
class Camera : public Component {
public:
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};  // authored
    // Marks the camera that shows the game (a second camera drawing an overlay leaves it off).
    bool mainCamera = true;  // authored

    void OnEnable() override;
    void OnDisable() override;

    // The main camera of the running engine: the first enabled camera marked mainCamera, in the
    // order they were enabled; null when there is none.
    static Camera* Main();
    static Camera* MainOf(EngineCore& engine);
};

}  // namespace engine
