#pragma once

#include "engine/math/vector3.h"

namespace engine {

class Mesh;

namespace detail {

// What a collider component asks the physics world to build: one primitive in its object's
// space, before the object's scale.
struct ShapeSpec {
    enum class Kind { Box, Sphere, Capsule, Mesh };

    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule, caps included
    int axis = 1;           // capsule: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;
};

}  // namespace detail
}  // namespace engine
