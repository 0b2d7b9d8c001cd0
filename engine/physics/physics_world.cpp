#include "engine/physics/physics_world.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "engine/content/project.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/internal/world_state.h"

namespace engine {
namespace {

std::atomic<std::int64_t> gNativeAllocations{0};

// Bullet's broadphase trees give back a node as a body moves between their sets and take a new
// one at once, and its contact algorithms come and go with the pairs: in a race that is dozens of
// small blocks a second. Small blocks freed on a thread are kept by size for the next ones of
// that size on the thread, so a steady step reaches the heap no more. A block starts with a
// header naming its size class (16 bytes, keeping malloc's alignment for Bullet to align
// within); one freed on another thread than it was made on simply joins that thread's lists.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGrain = 32;
constexpr std::size_t kClasses = 32;  // blocks of up to 1 KiB are kept
constexpr std::uint32_t kUnpooled = 0xFFFFFFFFu;

struct NativePool {
    std::array<void*, kClasses> free{};
    ~NativePool() {
        closed = true;
        for (void*& list : free) {
            while (list) {
                void* next = *static_cast<void**>(list);
                std::free(list);
                list = next;
            }
        }
    }
    static thread_local bool closed;
};
thread_local bool NativePool::closed = false;
thread_local NativePool gNativePool;

void* CountedAlloc(std::size_t size) {
    const std::size_t kind = (size + kGrain - 1) / kGrain;
    const bool pooled = kind < kClasses && !NativePool::closed;
    void* block = nullptr;
    if (pooled && gNativePool.free[kind]) {
        block = gNativePool.free[kind];
        gNativePool.free[kind] = *static_cast<void**>(block);
    } else {
        gNativeAllocations.fetch_add(1, std::memory_order_relaxed);
        block = std::malloc(kHeader + (pooled ? kind * kGrain : size));
        if (!block) return nullptr;
    }
    *static_cast<std::uint32_t*>(block) = pooled ? static_cast<std::uint32_t>(kind) : kUnpooled;
    return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* memory) {
    if (!memory) return;
    void* block = static_cast<char*>(memory) - kHeader;
    const std::uint32_t kind = *static_cast<std::uint32_t*>(block);
    if (kind == kUnpooled || NativePool::closed) {
        std::free(block);
        return;
    }
    *static_cast<void**>(block) = gNativePool.free[kind];
    gNativePool.free[kind] = block;
}

// Bullet keeps its own heap; counting it lets the benchmarks show that a steady step leaves
// it alone too. Installed as the program starts, before any Bullet object exists: a block must
// go back through the allocator it came from, and these read a header the default one lacks.
const bool gNativeAllocatorInstalled = [] {
    btAlignedAllocSetCustom(&CountedAlloc, &CountedFree);
    return true;
}();

void CountNativeAllocations() {
    (void)gNativeAllocatorInstalled;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

}  // namespace

PhysicsWorld::PhysicsWorld(EngineCore& engine) : engine_(&engine) {
    CountNativeAllocations();
    impl_ = std::make_unique<Impl>();
    impl_->engine = &engine;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the world (the engine unloads its scenes first, so only in odd
    // set-ups) let go of it rather than point into freed memory.
    for (auto& body : impl_->bodies) {
        body->rigidbody->state_ = nullptr;
        body->rigidbody->world_ = nullptr;
    }
    for (auto& collider : impl_->colliders) {
        collider->collider->state_ = nullptr;
        collider->collider->world_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Install(EngineCore& engine) {
    if (auto* world = engine.FindModule<PhysicsWorld>()) return *world;
    return engine.AddModule<PhysicsWorld>();
}

std::int64_t PhysicsWorld::NativeAllocationCount() {
    return gNativeAllocations.load(std::memory_order_relaxed);
}

void PhysicsWorld::UseProject(const ProjectSettings& project) {
    SetCollisionMatrix(project.collisionMatrix);
}

std::vector<PhaseSlot> PhysicsWorld::Phases() const {
    return {{FramePhase::FixedStep, 0}};
}

void PhysicsWorld::Run(FramePhase, EngineCore& engine) {
    if (!autoSimulation_) return;
    impl_->Step(engine.GetClock().fixedDeltaTime);
    engine.QueueStepEvents(*this);
}

void PhysicsWorld::DispatchStepEvents() {
    impl_->DispatchTriggerEnters();
}

void PhysicsWorld::Simulate(float step) {
    if (!(step > 0.0f)) {
        Log::Warning("Physics.Simulate needs a step longer than zero");
        return;
    }
    impl_->Step(step);
    impl_->DispatchTriggerEnters();
}

void PhysicsWorld::Prepare() {
    impl_->Prepare();
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync(false);
}

Vector3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    impl_->SetGravity(gravity);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Error("layer collision: layers run from 0 to 31");
        return;
    }
    auto& rows = impl_->matrix;
    const auto bitA = 1u << layerA, bitB = 1u << layerB;
    if (collide) {
        rows[layerA] |= bitB;
        rows[layerB] |= bitA;
    } else {
        rows[layerA] &= ~bitB;
        rows[layerB] &= ~bitA;
    }
    impl_->FiltersChanged();
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return impl_->Collide(layerA, layerB);
}

void PhysicsWorld::SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows) {
    impl_->matrix = rows;
    impl_->FiltersChanged();
}

const std::array<std::uint32_t, 32>& PhysicsWorld::CollisionMatrix() const {
    return impl_->matrix;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    return impl_->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::size_t PhysicsWorld::OverlapSphere(Vector3 center, float radius,
                                        std::vector<Collider*>& results, int layerMask,
                                        QueryTriggerInteraction triggers) {
    return impl_->OverlapSphere(center, radius, results, layerMask, triggers);
}

std::size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.size();
}

std::size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.size();
}

void PhysicsWorld::Add(Rigidbody& body) {
    impl_->AddBody(body);
}

void PhysicsWorld::Remove(Rigidbody& body) {
    impl_->RemoveBody(body);
}

void PhysicsWorld::Add(Collider& collider) {
    impl_->AddCollider(collider);
}

void PhysicsWorld::Remove(Collider& collider) {
    impl_->RemoveCollider(collider);
}

// The next sync compares what the component holds with what was built, so a setter only has
// to make sure that there is a next sync before any query.
void PhysicsWorld::Changed(Rigidbody&) {
    impl_->MarkDirty();
}

void PhysicsWorld::Changed(Collider&) {
    impl_->MarkDirty();
}

void PhysicsWorld::PushVelocities(Rigidbody& body) {
    detail::BodyState* state = body.state_;
    if (!state || !state->inWorld || state->kinematic) return;
    btRigidBody& simulated = *state->body;
    // Constraints changed since the last step hold from now on.
    simulated.setLinearFactor(detail::LinearFactor(body.Constraints()));
    simulated.setAngularFactor(detail::AngularFactor(body.Constraints()));
    simulated.setLinearVelocity(detail::ToBullet(body.velocity_) * simulated.getLinearFactor());
    simulated.setAngularVelocity(detail::ToBullet(body.angularVelocity_) *
                                 simulated.getAngularFactor());
    simulated.activate(true);
}

void PhysicsWorld::Move(Rigidbody& body, Vector3 position, Quaternion rotation) {
    Transform& transform = body.GetTransform();
    transform.SetPositionAndRotation(position, rotation);
    detail::BodyState* state = body.state_;
    if (!state || state->rebuild) return;  // the next sync places it
    // A kinematic body keeps where it was as the start of its motion, so it pushes.
    impl_->Teleport(*state, detail::PoseOf(transform), state->kinematic);
    state->poseStamp = detail::PoseStamp(transform, nullptr);
}

bool PhysicsWorld::ReadVelocities(const Rigidbody& body, Vector3& velocity,
                                  Vector3& angular) const {
    const detail::BodyState* state = body.state_;
    if (!state || !state->inWorld) return false;
    velocity = detail::FromBullet(state->body->getLinearVelocity());
    angular = detail::FromBullet(state->body->getAngularVelocity());
    return true;
}

bool PhysicsWorld::ReadCenterOfMass(const Rigidbody& body, Vector3& local) const {
    const detail::BodyState* state = body.state_;
    if (!state || state->rebuild) return false;
    local = detail::FromBullet(state->centerFrame.getOrigin());
    return true;
}

bool PhysicsWorld::IsSleeping(const Rigidbody& body) const {
    const detail::BodyState* state = body.state_;
    return state && state->inWorld && !state->body->isActive();
}

void PhysicsWorld::WakeUp(Rigidbody& body) {
    if (body.state_) body.state_->body->activate(true);
}

// The facade: the current engine's world.
namespace {
PhysicsWorld& CurrentWorld() {
    return PhysicsWorld::Install(EngineCore::Current());
}
}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return CurrentWorld().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return CurrentWorld().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> results;
    CurrentWorld().OverlapSphere(center, radius, results, layerMask, triggers);
    return results;
}

std::size_t Physics::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results,
                                   int layerMask, QueryTriggerInteraction triggers) {
    return CurrentWorld().OverlapSphere(center, radius, results, layerMask, triggers);
}

Vector3 Physics::Gravity() {
    return CurrentWorld().Gravity();
}

void Physics::SetGravity(Vector3 gravity) {
    CurrentWorld().SetGravity(gravity);
}

bool Physics::AutoSimulation() {
    return CurrentWorld().AutoSimulation();
}

void Physics::SetAutoSimulation(bool on) {
    CurrentWorld().SetAutoSimulation(on);
}

void Physics::Simulate(float step) {
    CurrentWorld().Simulate(step);
}

void Physics::SyncTransforms() {
    CurrentWorld().SyncTransforms();
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide) {
    CurrentWorld().SetLayerCollision(layerA, layerB, collide);
}

bool Physics::GetLayerCollision(int layerA, int layerB) {
    return CurrentWorld().GetLayerCollision(layerA, layerB);
}

void Physics::SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows) {
    CurrentWorld().SetCollisionMatrix(rows);
}

Transform* RaycastHit::GetTransform() const {
    if (Rigidbody* body = rigidbody.Get()) return &body->GetTransform();
    if (Collider* hitCollider = collider.Get()) return &hitCollider->GetTransform();
    return nullptr;
}

}  // namespace engine
