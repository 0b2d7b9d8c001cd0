#pragma once

#include <iosfwd>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

// Four floats: mesh tangents (direction plus handedness in w) and shader parameters.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr Vector3 Xyz() const { return {x, y, z}; }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
};

constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

// Tolerant like Vector3: a squared difference below 1e-10 counts as equal.
constexpr bool operator==(Vector4 a, Vector4 b) {
    return (a - b).SqrMagnitude() < math_detail::kEqualSqrEpsilon;
}
constexpr bool ExactlyEquals(Vector4 a, Vector4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

std::ostream& operator<<(std::ostream& os, Vector4 v);

}  // namespace engine
