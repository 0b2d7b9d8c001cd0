#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iosfwd>

#include "engine/math/mathf.h"

namespace engine {

// A 3D vector of floats. y is up and the axes are left-handed: Cross(Up, Forward) is Right.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit length, or zero when the vector is too short to have a reliable direction.
    Vector3 Normalized() const;
    void Normalize() { *this = Normalized(); }

    constexpr Vector3& operator+=(Vector3 o);
    constexpr Vector3& operator-=(Vector3 o);
    constexpr Vector3& operator*=(Vector3 o);
    constexpr Vector3& operator/=(Vector3 o);
    constexpr Vector3& operator*=(float s);
    constexpr Vector3& operator/=(float s);

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b);
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    // Steps from current towards target by at most maxDistanceDelta, never past it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    // The part of v along onNormal (which need not be unit length); zero for a zero normal.
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // v with its component along planeNormal removed; v itself for a zero normal.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    // Mirrors direction off a surface with the given unit normal.
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal);
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3 Min(Vector3 a, Vector3 b);
    static constexpr Vector3 Max(Vector3 a, Vector3 b);
    // Unsigned angle in degrees, in [0, 180]; 0 when either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to);
    // Angle(from, to), positive when from turns to `to` in the same sense as a positive
    // AngleAxis about axis (clockwise seen from the axis tip). Opposite vectors give +180.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // The vector form of Mathf::SmoothDamp; the overshoot test is along the line to target.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    // As above with no speed limit.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                              float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator*(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr Vector3 operator/(Vector3 a, Vector3 b) {
    return {a.x / b.x, a.y / b.y, a.z / b.z};
}
constexpr Vector3 operator*(Vector3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}
constexpr Vector3 operator/(Vector3 v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
constexpr Vector3 operator-(Vector3 v) {
    return {-v.x, -v.y, -v.z};
}

// Tolerant: vectors less than 1e-5 apart are equal. Use ExactlyEquals for bitwise-style checks.
constexpr bool operator==(Vector3 a, Vector3 b) {
    return (a - b).SqrMagnitude() < math_detail::kEqualSqrEpsilon;
}
constexpr bool ExactlyEquals(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// Key equality for hashed containers, matching std::hash<Vector3>.
struct Vector3ExactEqual {
    constexpr bool operator()(Vector3 a, Vector3 b) const { return ExactlyEquals(a, b); }
};

std::ostream& operator<<(std::ostream& os, Vector3 v);

constexpr Vector3& Vector3::operator+=(Vector3 o) {
    return *this = *this + o;
}
constexpr Vector3& Vector3::operator-=(Vector3 o) {
    return *this = *this - o;
}
constexpr Vector3& Vector3::operator*=(Vector3 o) {
    return *this = *this * o;
}
constexpr Vector3& Vector3::operator/=(Vector3 o) {
    return *this = *this / o;
}
constexpr Vector3& Vector3::operator*=(float s) {
    return *this = *this * s;
}
constexpr Vector3& Vector3::operator/=(float s) {
    return *this = *this / s;
}

inline Vector3 Vector3::Normalized() const {
    const float magnitude = Magnitude();
    return magnitude < math_detail::kNormalizeEpsilon ? Zero() : *this / magnitude;
}

inline float Vector3::Distance(Vector3 a, Vector3 b) {
    return (a - b).Magnitude();
}

constexpr Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
constexpr Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}

constexpr Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

constexpr Vector3 Vector3::Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}
constexpr Vector3 Vector3::Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

}  // namespace engine

// Hashes the exact components, so pair it with Vector3ExactEqual rather than the tolerant ==.
template <>
struct std::hash<engine::Vector3> {
    std::size_t operator()(engine::Vector3 v) const noexcept {
        using engine::math_detail::HashCombine;
        using engine::math_detail::HashFloat;
        return HashCombine(HashCombine(HashFloat(v.x), HashFloat(v.y)), HashFloat(v.z));
    }
};
