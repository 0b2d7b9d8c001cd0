#pragma once

#include <type_traits>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class SceneObject;
class Transform;

// Copies of a live scene object or of an object template. The copy has the original's authored
// state (every registered field of every registered component, its subtree, names, layers and
// active flags); links inside the copied subtree point into the copy, links outside keep their
// target. The copy is then created and enabled like any new object.

// A root of the active scene with the original's world pose.
SceneObject& Instantiate(const SceneObject& original);
// Under `parent`: with the original's local pose, or with its world pose when
// `instantiateInWorldSpace` is set.
SceneObject& Instantiate(const SceneObject& original, Transform* parent,
                         bool instantiateInWorldSpace = false);
// At a world position and rotation, under `parent` if given.
SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);

// The component of `copy` that corresponds to `original`'s component of the copied object.
Component& CounterpartOf(const Component& original, SceneObject& copy);

// The same, returning the copy's counterpart of a component of the original.
template <class T, class... Args>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, Args&&... args) {
    SceneObject& copy = Instantiate(original.Owner(), std::forward<Args>(args)...);
    return static_cast<T&>(CounterpartOf(original, copy));
}

}  // namespace engine
