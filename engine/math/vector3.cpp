/*
 * Computes stepping, clamping, projection, angles and spring smoothing for 3D vectors, settling
 * degenerate input before any division by a length. SignedAngle puts a sign on Angle's result, and
 * SmoothDamp limits its offset through ClampMagnitude. Nothing is kept between calls except the
 * velocity that SmoothDamp's caller holds and passes back in. The planar vector type runs these
 * same functions with z = 0, so a change here alters 2D results too.
 */
#include "engine/math/vector3.h"

#include <limits>
#include <ostream>

namespace engine {

namespace {

// Projection divides by the normal's squared length: below the normal float range the
// quotient is meaningless, so such a normal counts as zero.
constexpr float kMinProjectSqr = std::numeric_limits<float>::min();

}  // namespace

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 toTarget = target - current;
    const float sqrDistance = toTarget.SqrMagnitude();
    // The sign is tested before squaring, since -2 would otherwise pass as a reach of 2; a
    // negative delta instead steps away from target.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget * (maxDistanceDelta / std::sqrt(sqrDistance));
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sqrMagnitude = v.SqrMagnitude();
    // An infinite maxLength returns v here, as does a zero v, so neither reaches the division.
    if (sqrMagnitude <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqrMagnitude));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sqrLength = onNormal.SqrMagnitude();
    if (sqrLength < kMinProjectSqr) return Zero();
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    const float sqrLength = planeNormal.SqrMagnitude();
    if (sqrLength < kMinProjectSqr) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqrLength);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos gives NaN.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float sign = Dot(axis, Cross(from, to)) >= 0.0f ? 1.0f : -1.0f;
    return Angle(from, to) * sign;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = math_detail::SpringDecay(omega, deltaTime);

    // Chase a target no further away than maxSpeed allows over one smoothing time.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 reachableTarget = current - change;

    // Reads the incoming velocity, so it must run before currentVelocity is overwritten.
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    const Vector3 output = reachableTarget + (change + temp) * decay;

    // Landing past the target along the approach line: stop there instead of swinging back.
    if (Dot(target - current, output - target) > 0.0f) {
        currentVelocity = Zero();
        return target;
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
