#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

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

}  // namespace quillrun
