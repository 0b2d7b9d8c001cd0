#pragma once

#include <iosfwd>

#include "engine/math/vector3.h"

namespace engine {

// A rotation as a unit quaternion. Default-constructed it is all zero, not a rotation: use
// Identity(). Positive angles turn clockwise about an axis seen from its tip, so a positive
// turn about Up takes Forward to Right.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // Degrees, applied about Forward (z) first, then Right (x), then Up (y).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // The turn about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float angleDegrees, Vector3 axis);
    // The rotation taking Forward to forward with Up as close to up as possible. A zero
    // forward gives identity; a forward parallel to up still gives a rotation onto forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    // The smallest rotation taking from's direction onto to's direction.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // Constant-speed interpolation along the shorter arc; t is clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear blend along the shorter arc; cheaper than Slerp, uneven in speed.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Inverse(Quaternion q);
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle in degrees of the turn between two orientations, in [0, 180].
    static float Angle(Quaternion a, Quaternion b);
    // Turns from towards to by at most maxDegreesDelta, never past it.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // Unit length; identity for a zero quaternion.
    static Quaternion Normalize(Quaternion q);

    // Degrees, each in [0, 360), such that Euler(EulerAngles()) is this rotation. Pitch (x)
    // comes back in [0, 90] or [270, 360); looking straight up or down, all yaw goes in y.
    Vector3 EulerAngles() const;
    Quaternion Normalized() const { return Normalize(*this); }
    // angle in degrees, in [0, 360], such that AngleAxis(angle, axis) gives this quaternion
    // back; the axis is Right for a turn of zero.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;
};

// Hamilton product: a * b applies b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the unit quaternion q.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

// Nearly the same quaternion. q and -q are the same rotation but do not compare equal.
constexpr bool operator==(Quaternion a, Quaternion b) {
    return Quaternion::Dot(a, b) > 1.0f - 1e-6f;
}
constexpr bool ExactlyEquals(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

std::ostream& operator<<(std::ostream& os, Quaternion q);

}  // namespace engine
