#include "engine/math/vector2.h"

#include <ostream>

#include "engine/math/vector3.h"

namespace engine {

// The planar operations run the 3D code in the z = 0 plane, so both types round, clamp and
// treat degenerate input identically.
namespace {

constexpr Vector3 Lift(Vector2 v) {
    return {v.x, v.y, 0.0f};
}
constexpr Vector2 Flatten(Vector3 v) {
    return {v.x, v.y};
}

}  // namespace

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    return Flatten(Vector3::MoveTowards(Lift(current), Lift(target), maxDistanceDelta));
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    return Flatten(Vector3::ClampMagnitude(Lift(v), maxLength));
}

Vector2 Vector2::Project(Vector2 v, Vector2 onNormal) {
    return Flatten(Vector3::Project(Lift(v), Lift(onNormal)));
}

Vector2 Vector2::ProjectOnPlane(Vector2 v, Vector2 lineNormal) {
    return Flatten(Vector3::ProjectOnPlane(Lift(v), Lift(lineNormal)));
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    return Vector3::Angle(Lift(from), Lift(to));
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    // Counter-clockwise in the x-y plane is a positive turn about +z.
    return Vector3::SignedAngle(Lift(from), Lift(to), Vector3::Forward());
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    Vector3 velocity = Lift(currentVelocity);
    const Vector3 result =
        Vector3::SmoothDamp(Lift(current), Lift(target), velocity, smoothTime, maxSpeed, deltaTime);
    currentVelocity = Flatten(velocity);
    return Flatten(result);
}

std::ostream& operator<<(std::ostream& os, Vector2 v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

}  // namespace engine
