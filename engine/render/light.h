#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

class EngineCore;

// The scene's sun and sky: a directional light shining along its object's forward axis, in its
// colour times its intensity, and the ambient light every surface gets from all around besides.
// The renderer takes the first one enabled; with none, surfaces show their own colours unlit.
class Light : public Component {
public:
    Color color = Color::White();                   // authored
    float intensity = 1;                            // authored
    Color ambientLight{0.36f, 0.38f, 0.45f, 1.0f};  // authored

    void OnEnable() override;
    void OnDisable() override;

    // The first enabled light of the engine, in the order they were enabled; null when none.
    static Light* MainOf(EngineCore& engine);
};

}  // namespace engine
