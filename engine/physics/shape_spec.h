#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {

class Mesh;

namespace detail {

// What a collider component asks the physics world to build: one primitive in its object's
// space, before the object's scale.
struct ShapeSpec {
    enum class Kind { Box, Sphere, Capsule, Mesh, HeightField };

    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size{1, 1, 1};  // box; a height field's extent (its height range in y)
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule, caps included
    int axis = 1;           // capsule: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;
    // A height field: resolution x resolution heights from 0 to 1 over size.y, row after row
    // along z, each row along x, from the object's origin to size; the owner's id and version
    // tell when they change.
    const float* heights = nullptr;
    int resolution = 0;
    ObjectId heightsId;
    std::uint32_t heightsVersion = 0;
};

}  // namespace detail
}  // namespace engine
