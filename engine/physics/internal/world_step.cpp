// One simulation step: the forces waiting on the bodies, Bullet's step, and the poses back to
// the transforms.

#include "engine/core/transform.h"
#include "engine/physics/internal/world_state.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::BodyState;
using detail::FromBullet;
using detail::ToBullet;

void PhysicsWorld::Impl::Step(float step) {
    Sync(true);
    for (auto& body : bodies) ApplyPending(*body, step);
    // No substeps: exactly one step of exactly `step` seconds.
    world_.stepSimulation(step, 0, step);
    for (auto& body : bodies) WriteBack(*body);
    PosesChanged();
    syncedVersion_ = engine->TransformVersion();  // those moves were ours
    if (triggerCount_ > 0) DetectTriggers();
}

void PhysicsWorld::Impl::Prepare() {
    Sync(false);
    CurrentQueryTree();
    // The pairs and contact manifolds of bodies already touching the level; the first step
    // refreshes them as every step does.
    world_.performDiscreteCollisionDetection();
}

void PhysicsWorld::Impl::ApplyPending(BodyState& body, float step) {
    Rigidbody& rigidbody = *body.rigidbody;
    Rigidbody::Pending pending = rigidbody.pending_;
    rigidbody.pending_ = {};
    if (!body.inWorld || body.kinematic) return;  // kinematic bodies ignore forces

    btRigidBody& simulated = *body.body;
    const btVector3 linear = detail::LinearFactor(rigidbody.Constraints());
    const btVector3 angular = detail::AngularFactor(rigidbody.Constraints());
    simulated.setLinearFactor(linear);
    simulated.setAngularFactor(angular);
    simulated.setGravity(rigidbody.UseGravity() ? ToBullet(gravity) : btVector3(0, 0, 0));
    if (pending.any) simulated.activate(true);
    if (!simulated.isActive()) return;

    btVector3 velocity = simulated.getLinearVelocity() / (1.0f + rigidbody.Drag() * step);
    btVector3 spin = simulated.getAngularVelocity() / (1.0f + rigidbody.AngularDrag() * step);
    if (pending.any) {
        const float mass = rigidbody.Mass();
        simulated.applyCentralForce(ToBullet(pending.force + pending.acceleration * mass));
        velocity += ToBullet(pending.impulse / mass + pending.velocityChange) * linear;
        simulated.applyTorque(ToBullet(pending.torque));
        spin += simulated.getInvInertiaTensorWorld() * ToBullet(pending.angularImpulse) * angular;
        spin +=
            ToBullet(pending.angularAcceleration * step + pending.angularVelocityChange) * angular;
    }
    simulated.setLinearVelocity(velocity);
    simulated.setAngularVelocity(spin);
}

void PhysicsWorld::Impl::WriteBack(BodyState& body) {
    if (!body.inWorld || body.kinematic) return;
    btRigidBody& simulated = *body.body;
    const bool active = simulated.isActive();
    // One last write for a body that fell asleep during this step.
    if (!active && !body.wasActive) return;
    body.wasActive = active;
    // Bullet's inertia can couple a free axis into a frozen one; keep frozen axes still.
    simulated.setAngularVelocity(simulated.getAngularVelocity() * simulated.getAngularFactor());
    const btTransform pose = simulated.getWorldTransform() * body.centerFrame.inverse();
    Transform& transform = body.rigidbody->GetTransform();
    transform.SetPositionAndRotation(FromBullet(pose.getOrigin()), FromBullet(pose.getRotation()));
    body.poseStamp = detail::PoseStamp(transform, nullptr);
    FollowBody(body);
}

}  // namespace engine
