#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/mathf.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class Transform;

// Where a ray met a collider.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit length, facing back along the ray
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the collider's body; none for a static collider

    // The body's transform, else the collider's; null when nothing was hit.
    Transform* GetTransform() const;
};

// The 3D physics of the running engine (EngineCore::Current(): the engine whose frame is
// running, else the newest one), as static calls; each acts on that engine's PhysicsWorld,
// installing it on first use.
//
// Queries see transforms moved by code since the last step. A ray does not hit a convex
// collider it starts inside, nor a mesh collider from behind.
class Physics {
public:
    // The closest hit along the ray within maxDistance on the layers of layerMask.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // The colliders touching or inside the sphere, in the order they were created.
    static std::vector<Collider*> OverlapSphere(
        Vector3 center, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // The same into the caller's list (cleared first), which keeps its capacity between calls
    // so that a steady caller allocates nothing. Returns the count.
    static std::size_t OverlapSphere(
        Vector3 center, float radius, std::vector<Collider*>& results, int layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    static Vector3 Gravity();
    static void SetGravity(Vector3 gravity);

    // With automatic simulation off the engine's fixed steps leave the world alone and only
    // Simulate advances it.
    static bool AutoSimulation();
    static void SetAutoSimulation(bool on);
    // One simulation step of `step` seconds now, trigger notifications included.
    static void Simulate(float step);
    // Brings the simulation in line with transforms moved by code; queries do it themselves.
    static void SyncTransforms();

    // Layers i and j collide when bit j of row i (and bit i of row j) is set; by default all
    // layers collide. Queries are not affected.
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static bool GetLayerCollision(int layerA, int layerB);
    static void SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows);
};

}  // namespace engine
