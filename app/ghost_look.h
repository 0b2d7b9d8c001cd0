#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"

namespace engine {
class AssetDatabase;
}

namespace quillrun {

// How a ghost looks: a copy of a runner's drawn parts (its skin's meshes, each part where the
// runner's is) in its materials' colours made see-through, hung below an object of another
// engine's scene. It takes meshes and materials of the same paths from that engine's assets, and
// nothing else: no collider, no body, no behaviour, so the race it is shown in runs as it would
// without it.
class GhostLook {
public:
    // Most of the way from a part's own colour to this pale blue, at this alpha: a see-through
    // runner that reads as the ghost beside the player's own, which wears the same skin.
    static constexpr engine::Color kTint{0.5f, 0.85f, 1.0f, 0.45f};
    static constexpr float kTintAmount = 0.7f;

    // Copies what `runner` draws below `ghost`, with `assets` (those of the ghost's engine).
    // Throws ContentError when a part's mesh or material cannot be loaded there.
    GhostLook(engine::SceneObject& ghost, engine::SceneObject& runner,
              engine::AssetDatabase& assets);

    // Puts the ghost where the runner is, and each part in the pose of the runner's.
    void Follow();

    static engine::Color Tinted(engine::Color color);

private:
    struct Part {
        engine::Ref<engine::SceneObject> from, to;
    };
    void Copy(engine::SceneObject& from, engine::SceneObject& to, engine::AssetDatabase& assets);

    engine::Ref<engine::SceneObject> runner_, ghost_;
    std::vector<Part> parts_;  // below the root, parents before their children
};

}  // namespace quillrun
