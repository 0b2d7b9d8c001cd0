#pragma once

#include "engine/math/vector3.h"

// Exact ray and sphere tests against the collider primitives, each in the primitive's own
// frame (centred on it, capsules along one axis). The physics queries run these over the
// candidates the broadphase finds, so that every collider of a compound body answers for
// itself and nothing allocates.
namespace engine::detail {

struct RayResult {
    float distance = 0;
    Vector3 normal;
};

// `direction` is unit length. A ray starting inside the primitive does not hit it.
bool RayBox(Vector3 origin, Vector3 direction, Vector3 halfExtents, float maxDistance,
            RayResult& out);
bool RaySphere(Vector3 origin, Vector3 direction, float radius, float maxDistance, RayResult& out);
// The capsule's core segment runs from -halfHeight to +halfHeight along `axis`.
bool RayCapsule(Vector3 origin, Vector3 direction, float radius, float halfHeight, int axis,
                float maxDistance, RayResult& out);
// Front faces only: those whose winding, Cross(b - a, c - a), faces the ray's origin.
bool RayTriangle(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c,
                 float maxDistance, RayResult& out);

// Touching counts as overlapping.
bool SphereOverlapsBox(Vector3 center, float radius, Vector3 halfExtents);
bool SphereOverlapsSphere(Vector3 center, float radius, float otherRadius);
bool SphereOverlapsCapsule(Vector3 center, float radius, float capsuleRadius, float halfHeight,
                           int axis);
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

}  // namespace engine::detail
