#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace quillrun {

// Every component of type T under an object, depth first, the object's own first.
template <class T>
void Collect(engine::SceneObject& object, std::vector<T*>& out) {
    if (auto* found = object.GetComponent<T>()) out.push_back(found);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.ChildAt(i), out);
}

// Every component of type T in a scene, root after root.
template <class T>
std::vector<T*> Collect(const engine::Scene& scene) {
    std::vector<T*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) Collect(scene.RootAt(i), found);
    return found;
}

// The first component of its kind in any open scene or among the objects kept across loads.
template <class T>
T* FindInGame(engine::Engine& engine) {
    engine::SceneManager& scenes = engine.Scenes();
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        if (auto found = Collect<T>(scenes.SceneAt(i)); !found.empty()) return found.front();
    }
    auto kept = Collect<T>(scenes.PersistentScene());
    return kept.empty() ? nullptr : kept.front();
}

}  // namespace quillrun
