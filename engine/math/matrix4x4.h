#pragma once

#include <array>
#include <iosfwd>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// A 4×4 matrix of floats acting on column vectors (M * p), stored column by column, the layout
// OpenGL takes as it is. Transforms compose right to left: (A * B) * p applies B first.
struct Matrix4x4 {
    std::array<float, 16> m{};  // m[column * 4 + row]

    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    static Matrix4x4 Translate(Vector3 offset);
    static Matrix4x4 Rotate(Quaternion rotation);
    static Matrix4x4 Scale(Vector3 scale);
    // Scale first, then rotation, then translation: a transform's local-to-parent matrix.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // From the engine's left-handed view space (x right, y up, z into the screen) to OpenGL's
    // clip space, depth -1 at the near plane and +1 at the far one. The field of view is
    // vertical, in degrees; aspect is width over height.
    static Matrix4x4 Perspective(float fieldOfViewDegrees, float aspect, float nearPlane,
                                 float farPlane);
    // The box [left, right] × [bottom, top] × [nearPlane, farPlane] onto clip space's cube.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane,
                           float farPlane);

    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }

    // A point with the perspective divide.
    Vector3 MultiplyPoint(Vector3 point) const;
    // A point through an affine matrix (the last row ignored).
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // A direction: rotation and scale, no translation.
    Vector3 MultiplyVector(Vector3 vector) const;

    Matrix4x4 Transpose() const;
    // The inverse; all zeros for a singular matrix.
    Matrix4x4 Inverse() const;

    const float* Data() const { return m.data(); }
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);
// Nearly equal, entry by entry (1e-5).
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
std::ostream& operator<<(std::ostream& os, const Matrix4x4& matrix);

}  // namespace engine
