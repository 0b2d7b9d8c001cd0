#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iosfwd>

#include "engine/math/mathf.h"

namespace engine {

// A 2D vector of floats; x is right and y is up.
struct Vector2 {
    float x = 0, y = 0;

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
    static constexpr Vector2 Up() { return {0, 1}; }
    static constexpr Vector2 Down() { return {0, -1}; }
    static constexpr Vector2 Left() { return {-1, 0}; }
    static constexpr Vector2 Right() { return {1, 0}; }

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit length, or zero when the vector is too short to have a reliable direction.
    Vector2 Normalized() const;
    void Normalize() { *this = Normalized(); }

    constexpr Vector2& operator+=(Vector2 o);
    constexpr Vector2& operator-=(Vector2 o);
    constexpr Vector2& operator*=(Vector2 o);
    constexpr Vector2& operator/=(Vector2 o);
    constexpr Vector2& operator*=(float s);
    constexpr Vector2& operator/=(float s);

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b);
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
    // Steps from current towards target by at most maxDistanceDelta, never past it.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    // The part of v along onNormal (which need not be unit length); zero for a zero normal.
    static Vector2 Project(Vector2 v, Vector2 onNormal);
    // v with its component along lineNormal removed; v itself for a zero normal.
    static Vector2 ProjectOnPlane(Vector2 v, Vector2 lineNormal);
    // Mirrors direction off a surface with the given unit normal.
    static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal);
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b);
    static constexpr Vector2 Max(Vector2 a, Vector2 b);
    // Unsigned angle in degrees, in [0, 180]; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    // Angle(from, to), positive for a counter-clockwise turn (x towards y). Opposite vectors
    // give +180.
    static float SignedAngle(Vector2 from, Vector2 to);
    // The vector form of Mathf::SmoothDamp; the overshoot test is along the line to target.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    // As above with no speed limit.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                              float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator*(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vector2 operator/(Vector2 a, Vector2 b) {
    return {a.x / b.x, a.y / b.y};
}
constexpr Vector2 operator*(Vector2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}
constexpr Vector2 operator/(Vector2 v, float s) {
    return {v.x / s, v.y / s};
}
constexpr Vector2 operator-(Vector2 v) {
    return {-v.x, -v.y};
}

// Tolerant: vectors less than 1e-5 apart are equal. Use ExactlyEquals for bitwise-style checks.
constexpr bool operator==(Vector2 a, Vector2 b) {
    return (a - b).SqrMagnitude() < math_detail::kEqualSqrEpsilon;
}
constexpr bool ExactlyEquals(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}
// Key equality for hashed containers, matching std::hash<Vector2>.
struct Vector2ExactEqual {
    constexpr bool operator()(Vector2 a, Vector2 b) const { return ExactlyEquals(a, b); }
};

std::ostream& operator<<(std::ostream& os, Vector2 v);

constexpr Vector2& Vector2::operator+=(Vector2 o) {
    return *this = *this + o;
}
constexpr Vector2& Vector2::operator-=(Vector2 o) {
    return *this = *this - o;
}
constexpr Vector2& Vector2::operator*=(Vector2 o) {
    return *this = *this * o;
}
constexpr Vector2& Vector2::operator/=(Vector2 o) {
    return *this = *this / o;
}
constexpr Vector2& Vector2::operator*=(float s) {
    return *this = *this * s;
}
constexpr Vector2& Vector2::operator/=(float s) {
    return *this = *this / s;
}

inline Vector2 Vector2::Normalized() const {
    const float magnitude = Magnitude();
    return magnitude < math_detail::kNormalizeEpsilon ? Zero() : *this / magnitude;
}

inline float Vector2::Distance(Vector2 a, Vector2 b) {
    return (a - b).Magnitude();
}

constexpr Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}

constexpr Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

constexpr Vector2 Vector2::Min(Vector2 a, Vector2 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
}
constexpr Vector2 Vector2::Max(Vector2 a, Vector2 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
}

}  // namespace engine

// Hashes the exact components, so pair it with Vector2ExactEqual rather than the tolerant ==.
template <>
struct std::hash<engine::Vector2> {
    std::size_t operator()(engine::Vector2 v) const noexcept {
        return engine::math_detail::HashCombine(engine::math_detail::HashFloat(v.x),
                                                engine::math_detail::HashFloat(v.y));
    }
};
