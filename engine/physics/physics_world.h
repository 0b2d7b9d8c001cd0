#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/project_user.h"
#include "engine/core/module.h"
#include "engine/physics/physics.h"

namespace engine {

class EngineCore;

// The engine module behind Physics: a Bullet world holding every enabled collider and body.
// Each fixed step it brings bodies in line with their transforms, applies the forces waiting
// for the step, runs one simulation step of exactly the fixed step, writes the poses back to
// the transforms and works out which colliders entered triggers; once the step is over (the
// engine's step events) it sends OnTriggerEnter to the trigger handlers of both objects of each
// new pair.
class PhysicsWorld : public EngineModule,
                     public ProjectUser,
                     public StepEventSource,
                     public SceneLoadHandler {
public:
    explicit PhysicsWorld(EngineCore& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world, added on first use (safely, even inside a frame).
    static PhysicsWorld& Install(EngineCore& engine);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;
    void DispatchStepEvents() override;
    // A loaded level's collision structures are built before its first step (Prepare).
    void SceneLoaded() override { Prepare(); }
    // Last of the load: the first step then finds what it reads still in the caches, not
    // pushed out by the rest of the load (a user interface rasterising its fonts, say).
    int SceneLoadedOrder() const override { return 1; }
    // The project's layer collision matrix.
    void UseProject(const ProjectSettings& project) override;

    bool AutoSimulation() const { return autoSimulation_; }
    void SetAutoSimulation(bool on) { autoSimulation_ = on; }
    void Simulate(float step);
    void SyncTransforms();
    // Builds now what the world would otherwise build in its first step or query after a level
    // has loaded: where each collider goes, the bodies, the query tree and the first contacts.
    // Meant for the end of a scene load, before the level's first step; it changes when that
    // work is done, never what the simulation does.
    void Prepare();

    Vector3 Gravity() const;
    void SetGravity(Vector3 gravity);

    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;
    void SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows);
    const std::array<std::uint32_t, 32>& CollisionMatrix() const;

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
    std::size_t OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results,
                              int layerMask, QueryTriggerInteraction triggers);

    std::size_t BodyCount() const;
    std::size_t ColliderCount() const;

    // Heap blocks the physics library has taken so far, in every world (it allocates through
    // its own allocator, which global operator new counters do not see).
    static std::int64_t NativeAllocationCount();

    class Impl;

private:
    friend class Rigidbody;
    friend class Collider;

    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    // A setter changed what the simulation holds; it is rebuilt before the next step or query.
    void Changed(Rigidbody& body);
    void Changed(Collider& collider);
    // The live state of a body in the simulation; the readers return false while the body is
    // not simulated, and the component answers from what it keeps.
    void PushVelocities(Rigidbody& body);
    void Move(Rigidbody& body, Vector3 position, Quaternion rotation);
    bool ReadVelocities(const Rigidbody& body, Vector3& velocity, Vector3& angular) const;
    bool ReadCenterOfMass(const Rigidbody& body, Vector3& local) const;
    bool IsSleeping(const Rigidbody& body) const;
    void WakeUp(Rigidbody& body);

    EngineCore* engine_;
    std::unique_ptr<Impl> impl_;
    bool autoSimulation_ = true;
};

}  // namespace engine
