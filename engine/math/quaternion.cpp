#include "engine/math/quaternion.h"

#include <limits>
#include <ostream>

namespace engine {

namespace {

// Looking this close to straight up or down, yaw and roll turn about the same axis.
constexpr float kGimbalCosine = 1e-4f;

constexpr Quaternion Scaled(Quaternion q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}

constexpr Quaternion Blend(Quaternion a, float wa, Quaternion b, float wb) {
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Length(Quaternion q) {
    return std::sqrt(Quaternion::Dot(q, q));
}

// Flips b onto a's half of the sphere, so blends take the shorter arc.
Quaternion NearestSign(Quaternion a, Quaternion b) {
    return Quaternion::Dot(a, b) < 0.0f ? Scaled(b, -1.0f) : b;
}

// Angles in [0, 360): wrapping can land on 360 itself when the input is a hair below zero.
float WrapDegrees(float degrees) {
    const float wrapped = Mathf::Repeat(degrees, 360.0f);
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// The rotation whose columns are the given orthonormal left-handed basis.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float trace = right.x + up.y + forward.z;
    // Branch on the largest diagonal term so the square root never sees a tiny value.
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        return {(up.z - forward.y) / s, (forward.x - right.z) / s, (right.y - up.x) / s, 0.25f * s};
    }
    if (right.x > up.y && right.x > forward.z) {
        const float s = 2.0f * std::sqrt(1.0f + right.x - up.y - forward.z);
        return {0.25f * s, (up.x + right.y) / s, (forward.x + right.z) / s, (up.z - forward.y) / s};
    }
    if (up.y > forward.z) {
        const float s = 2.0f * std::sqrt(1.0f + up.y - right.x - forward.z);
        return {(up.x + right.y) / s, 0.25f * s, (forward.y + up.z) / s, (forward.x - right.z) / s};
    }
    const float s = 2.0f * std::sqrt(1.0f + forward.z - right.x - up.y);
    return {(forward.x + right.z) / s, (forward.y + up.z) / s, 0.25f * s, (right.y - up.x) / s};
}

// A half turn about an axis perpendicular to the unit vector dir. Turning about Up is
// preferred, so reversing a level heading is a plain U-turn.
Quaternion HalfTurnAcross(Vector3 dir) {
    const Vector3 reference = std::fabs(dir.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    const Vector3 axis = Vector3::ProjectOnPlane(reference, dir).Normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
}

}  // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    const float halfX = xDegrees * Mathf::Deg2Rad * 0.5f;
    const float halfY = yDegrees * Mathf::Deg2Rad * 0.5f;
    const float halfZ = zDegrees * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(halfX), cx = std::cos(halfX);
    const float sy = std::sin(halfY), cy = std::cos(halfY);
    const float sz = std::sin(halfZ), cz = std::cos(halfZ);
    // AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward), multiplied out.
    return {sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
            cx * cy * cz + sx * sy * sz};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, Vector3 axis) {
    const Vector3 unit = axis.Normalized();
    if (ExactlyEquals(unit, Vector3::Zero())) return Identity();
    const float half = angleDegrees * Mathf::Deg2Rad * 0.5f;
    const Vector3 v = unit * std::sin(half);
    return {v.x, v.y, v.z, std::cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (ExactlyEquals(f, Vector3::Zero())) return Identity();
    const Vector3 right = Vector3::Cross(up.Normalized(), f).Normalized();
    // No usable up (parallel to forward, or zero): tilt straight onto forward instead, so
    // looking straight up or down is a pure pitch from the identity.
    if (ExactlyEquals(right, Vector3::Zero())) return FromToRotation(Vector3::Forward(), f);
    return Normalize(FromBasis(right, Vector3::Cross(f, right), f));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 f = from.Normalized();
    const Vector3 t = to.Normalized();
    if (ExactlyEquals(f, Vector3::Zero()) || ExactlyEquals(t, Vector3::Zero())) {
        return Identity();
    }
    const float cosine = Vector3::Dot(f, t);
    // Opposite directions leave the axis undetermined.
    if (cosine < -1.0f + 1e-6f) return HalfTurnAcross(f);
    // The quaternion half way between identity and the full turn about f x t.
    const Vector3 axis = Vector3::Cross(f, t);
    return Normalize({axis.x, axis.y, axis.z, 1.0f + cosine});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    b = NearestSign(a, b);
    // The arc from the chord lengths; unlike acos(dot) this stays accurate for small arcs.
    const float theta = 2.0f * std::atan2(Length(Blend(a, 1, b, -1)), Length(Blend(a, 1, b, 1)));
    const float sinTheta = std::sin(theta);
    if (sinTheta < 1e-6f) return Normalize(Blend(a, 1.0f - t, b, t));
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Normalize(Blend(a, wa, b, wb));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    return Normalize(Blend(a, 1.0f - t, NearestSign(a, b), t));
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float sqrLength = Dot(q, q);
    const Quaternion conjugate{-q.x, -q.y, -q.z, q.w};
    return sqrLength > 0.0f ? Scaled(conjugate, 1.0f / sqrLength) : conjugate;
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The turn taking a to b, measured by atan2 so small angles keep their precision.
    const Quaternion delta = Quaternion{-a.x, -a.y, -a.z, a.w} * b;
    const float sinHalf = Vector3{delta.x, delta.y, delta.z}.Magnitude();
    return 2.0f * std::atan2(sinHalf, std::fabs(delta.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float length = Length(q);
    if (length < std::numeric_limits<float>::min()) return Identity();
    return Scaled(q, 1.0f / length);
}

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalized();
    // The rotation matrix entries the decomposition reads; R = Ry * Rx * Rz.
    const float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float r02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float r10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    const float r12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float r20 = 2.0f * (q.x * q.z - q.w * q.y);
    const float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);

    const float cosX = std::sqrt(r10 * r10 + r11 * r11);
    const float pitch = std::atan2(-r12, cosX);
    float yaw = 0.0f;
    float roll = 0.0f;
    if (cosX > kGimbalCosine) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // Straight up or down: only yaw minus (or plus) roll is defined, so all of it is yaw.
        yaw = std::atan2(-r20, r00);
    }
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg),
            WrapDegrees(roll * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    const Vector3 v{x, y, z};
    const float sinHalf = v.Magnitude();
    angleDegrees = 2.0f * std::atan2(sinHalf, w) * Mathf::Rad2Deg;
    axis = sinHalf > std::numeric_limits<float>::min() ? v / sinHalf : Vector3::Right();
}

std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
