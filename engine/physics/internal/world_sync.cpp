// Keeping the Bullet world in line with the components: registration, attachment of colliders
// to bodies, shape rebuilds and transforms moved by code.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/world_state.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;
using detail::ShapeSpec;

namespace {

constexpr float kFriction = 0.6f;
// Slower than this for a while (Bullet's two seconds), a body sleeps until something wakes it.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

template <class State>
void InsertByOrder(std::vector<State*>& list, State* state) {
    auto at = std::lower_bound(list.begin(), list.end(), state,
                               [](const State* a, const State* b) { return a->order < b->order; });
    list.insert(at, state);
}

template <class State>
void InsertByOrder(std::vector<std::unique_ptr<State>>& list, std::unique_ptr<State> state) {
    auto at = std::lower_bound(list.begin(), list.end(), state,
                               [](const std::unique_ptr<State>& a,
                                  const std::unique_ptr<State>& b) { return a->order < b->order; });
    list.insert(at, std::move(state));
}

bool IsIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().getW()) > 1.0f - 1e-7f;
}

void AabbOf(const btCollisionObject& object, btVector3& lo, btVector3& hi) {
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
}

}  // namespace

// The nearest enabled body on the object or above it.
BodyState* PhysicsWorld::Impl::BodyAbove(const SceneObject& object) {
    for (const SceneObject* node = &object; node; node = node->Parent()) {
        if (Rigidbody* body = node->GetComponent<Rigidbody>()) {
            if (body->state_) return body->state_;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::AddBody(Rigidbody& rigidbody) {
    StructureChanged();
    auto state = std::make_unique<BodyState>();
    state->rigidbody = &rigidbody;
    state->id = rigidbody.Id();
    state->order = rigidbody.InstanceId();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &state->empty);
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    state->body = std::make_unique<btRigidBody>(info);
    state->body->setUserIndex(detail::kTagBody);
    state->body->setUserPointer(state.get());
    rigidbody.state_ = state.get();
    InsertByOrder(bodies, std::move(state));
    MarkAttachmentsDirty();
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rigidbody) {
    StructureChanged();
    BodyState* state = rigidbody.state_;
    if (!state) return;
    if (state->inWorld) {
        btVector3 lo, hi;
        AabbOf(*state->body, lo, hi);
        Suspend(*state);
        WakeBodiesIn(lo, hi);  // what rested on it falls
    }
    state->body->setCollisionShape(&state->empty);
    for (ColliderState* solid : state->solids) {
        solid->body = nullptr;
        solid->attachDirty = true;
    }
    for (ColliderState* trigger : state->triggers) {
        if (trigger->object && trigger->inWorld) RemoveFromWorld(*trigger->object);
        trigger->object.reset();
        trigger->inWorld = false;
        trigger->body = nullptr;
        trigger->attachDirty = true;
    }
    rigidbody.state_ = nullptr;
    std::erase_if(bodies, [&](const auto& b) { return b.get() == state; });
    MarkAttachmentsDirty();
}

void PhysicsWorld::Impl::AddCollider(Collider& collider) {
    StructureChanged();
    auto state = std::make_unique<ColliderState>();
    state->collider = &collider;
    state->id = collider.Id();
    state->order = collider.InstanceId();
    state->layer = collider.Owner().Layer();
    collider.state_ = state.get();
    // The shape is built now, while the level loads, rather than in its first step: a mesh's
    // tree, edge map and grid take tens of milliseconds. Where the collider goes (which body,
    // or a static object of its own) waits for the sync, when every component has joined.
    const ShapeSpec spec = collider.Spec();
    detail::BuildColliderShape(*state, spec, collider.GetTransform().LossyScale());
    state->shapeDirty = false;
    if (spec.kind == ShapeSpec::Kind::Mesh || spec.kind == ShapeSpec::Kind::HeightField)
        meshColliders_.push_back(state.get());
    InsertByOrder(colliders, std::move(state));
    MarkDirty();
}

void PhysicsWorld::Impl::RemoveCollider(Collider& collider) {
    StructureChanged();
    ColliderState* state = collider.state_;
    if (!state) return;
    Detach(*state);
    ForgetPairsOf(*state);
    if (state->trigger) --triggerCount_;
    std::erase(meshColliders_, state);
    collider.state_ = nullptr;
    std::erase_if(colliders, [&](const auto& c) { return c.get() == state; });
    MarkDirty();
}

bool PhysicsWorld::Impl::MeshesChanged() const {
    for (const ColliderState* c : meshColliders_) {
        if (detail::SpecChanged(*c, c->collider->Spec())) return true;
    }
    return false;
}

void PhysicsWorld::Impl::Sync(bool beforeStep) {
    if (!beforeStep && !dirty_ && syncedVersion_ == engine->TransformVersion() &&
        !MeshesChanged()) {
        return;
    }
    // Bodies first: what a body's colliders are placed against depends on it.
    for (auto& body : bodies) SyncBody(*body);
    if (attachmentsDirty_) {
        for (auto& collider : colliders) collider->attachDirty = true;
        attachmentsDirty_ = false;
    }
    for (auto& collider : colliders) SyncCollider(*collider);
    for (auto& body : bodies) {
        if (body->rebuild) RebuildBody(*body);
    }
    if (filtersDirty_) ReAddEverything();
    // Room for the bodies there are now in the solver, and for their trigger pairs, made as
    // they come: at load for a level's, not in its first step.
    solver_.Reserve(static_cast<int>(bodies.size()));
    ReserveTriggerPairs();
    dirty_ = false;
    syncedVersion_ = engine->TransformVersion();
}

void PhysicsWorld::Impl::SyncBody(BodyState& body) {
    const Rigidbody& rigidbody = *body.rigidbody;
    if (rigidbody.Mass() != body.builtMass || rigidbody.IsKinematic() != body.builtKinematic) {
        body.rebuild = true;
    } else if (rigidbody.centerOfMass_ != body.builtCenter) {
        // A pin (or its reset) that leaves the centre where it is, as a runner pinning its own
        // centroid does, needs no rebuild: a rebuild takes the body out of the world and drops
        // its contacts.
        const btVector3 center =
            rigidbody.centerOfMass_ ? detail::ToBullet(*rigidbody.centerOfMass_) : body.centroid;
        if (body.inWorld && center == body.centerFrame.getOrigin()) {
            body.builtCenter = rigidbody.centerOfMass_;
        } else {
            body.rebuild = true;
        }
    }
    Transform& transform = body.rigidbody->GetTransform();
    const int layer = body.rigidbody->Owner().Layer();
    if (layer != body.layer) {
        body.layer = layer;
        if (body.inWorld) {
            RemoveFromWorld(*body.body);
            AddToWorld(*body.body);
        }
    }
    const std::uint64_t stamp = detail::PoseStamp(transform, nullptr);
    if (stamp == body.poseStamp) return;
    body.poseStamp = stamp;
    if (!(transform.LossyScale() == body.scale)) {
        body.scale = transform.LossyScale();
        for (ColliderState* part : body.solids) part->shapeDirty = true;
        for (ColliderState* part : body.triggers) part->shapeDirty = true;
    }
    if (!body.rebuild) Teleport(body, detail::PoseOf(transform), false);
}

void PhysicsWorld::Impl::SyncCollider(ColliderState& c) {
    const BodyState* const bodyBefore = c.body;
    if (c.attachDirty || c.collider->IsTrigger() != c.trigger) ResolveAttachment(c);
    Transform& transform = c.collider->GetTransform();
    const SceneObject* relativeTo = c.body ? &c.body->rigidbody->Owner() : nullptr;
    const std::uint64_t stamp = detail::PoseStamp(transform, relativeTo);
    const bool moved = stamp != c.poseStamp;
    c.poseStamp = stamp;
    if (moved && c.body && BodyAbove(c.collider->Owner()) != c.body) {
        ResolveAttachment(c);  // moved out from under its body, or under another
    }
    if (moved && !(transform.LossyScale() == c.scale)) c.shapeDirty = true;
    if (!c.shapeDirty && detail::SpecChanged(c, c.collider->Spec())) c.shapeDirty = true;
    const int layer = c.collider->Owner().Layer();
    const bool relayered = layer != c.layer;
    c.layer = layer;
    const bool rebuilt = c.shapeDirty;
    if (rebuilt) BuildShape(c);
    if (rebuilt || c.body != bodyBefore) WarnOfMovingMesh(c);

    if (c.body && !c.trigger) {
        if (moved || rebuilt) c.body->rebuild = true;  // solids are placed by their body
        return;
    }
    if (!c.object) CreateStandalone(c);
    if ((rebuilt || relayered) && c.inWorld) {
        RemoveFromWorld(*c.object);
        c.inWorld = false;
    }
    if (!c.inWorld) {
        c.object->setCollisionShape(c.shape.get());
        PlaceStandalone(c);
        AddToWorld(*c.object);
        c.inWorld = true;
        if (!c.trigger) {
            btVector3 lo, hi;
            AabbOf(*c.object, lo, hi);
            WakeBodiesIn(lo, hi);  // a new floor or wall wakes what it now touches
        }
    } else if (moved) {
        PlaceStandalone(c);
    }
}

void PhysicsWorld::Impl::ResolveAttachment(ColliderState& c) {
    c.attachDirty = false;
    BodyState* body = BodyAbove(c.collider->Owner());
    const bool trigger = c.collider->IsTrigger();
    const bool placed = c.object || (c.body && !c.trigger);
    if (placed && body == c.body && trigger == c.trigger) return;
    Detach(c);
    if (trigger != c.trigger) triggerCount_ += trigger ? 1 : -1;
    c.trigger = trigger;
    c.body = body;
    c.poseStamp = 0;  // placed afresh against its new owner
    if (!body) return;
    if (trigger) {
        InsertByOrder(body->triggers, &c);
    } else {
        InsertByOrder(body->solids, &c);
        body->rebuild = true;
    }
}

void PhysicsWorld::Impl::WarnOfMovingMesh(const ColliderState& c) {
    if (c.primitive.kind == ShapeSpec::Kind::Mesh && c.body && !c.trigger &&
        !c.body->rigidbody->IsKinematic()) {
        Log::Warning(
            "a mesh collider on a moving body collides with primitives only, never "
            "with other meshes",
            c.collider);
    }
}

void PhysicsWorld::Impl::Detach(ColliderState& c) {
    if (BodyState* body = c.body) {
        if (!c.trigger) {
            Suspend(*body);  // it must let go of this collider's shape
            std::erase(body->solids, &c);
        } else {
            std::erase(body->triggers, &c);
        }
        c.body = nullptr;
    }
    if (c.object) RemoveStandalone(c);
}

void PhysicsWorld::Impl::BuildShape(ColliderState& c) {
    StructureChanged();
    c.shapeDirty = false;
    if (c.body && !c.trigger) Suspend(*c.body);
    if (c.object && c.inWorld) {
        RemoveFromWorld(*c.object);
        c.inWorld = false;
    }
    detail::BuildColliderShape(c, c.collider->Spec(), c.collider->GetTransform().LossyScale());
}

void PhysicsWorld::Impl::Suspend(BodyState& body) {
    StructureChanged();
    if (body.inWorld) {
        Rigidbody& rigidbody = *body.rigidbody;
        rigidbody.velocity_ = detail::FromBullet(body.body->getLinearVelocity());
        rigidbody.angularVelocity_ = detail::FromBullet(body.body->getAngularVelocity());
        world_.removeRigidBody(body.body.get());
        body.inWorld = false;
    }
    body.body->setCollisionShape(&body.empty);
    body.compound.reset();
    body.rebuild = true;
    dirty_ = true;
}

void PhysicsWorld::Impl::RebuildBody(BodyState& body) {
    StructureChanged();
    Suspend(body);
    Rigidbody& rigidbody = *body.rigidbody;
    Transform& transform = rigidbody.GetTransform();
    const btTransform objectPose = detail::PoseOf(transform);
    const btTransform toObject = objectPose.inverse();
    for (ColliderState* part : body.solids) {
        part->inBodyObject =
            toObject * detail::PoseOf(part->collider->GetTransform()) * part->frame;
    }
    const float mass = std::max(rigidbody.Mass(), 1e-7f);
    const detail::MassProperties properties = detail::ComputeMassProperties(body.solids, mass);
    const btVector3 center =
        rigidbody.centerOfMass_ ? detail::ToBullet(*rigidbody.centerOfMass_) : properties.centroid;
    body.centerFrame = btTransform(properties.axes, center);
    body.centroid = properties.centroid;

    const btTransform fromCenter = body.centerFrame.inverse();
    for (std::size_t i = 0; i < body.solids.size(); ++i) {
        body.solids[i]->inBody = fromCenter * body.solids[i]->inBodyObject;
        body.solids[i]->childIndex = static_cast<int>(i);
    }
    btCollisionShape* shape = &body.empty;
    if (body.solids.size() == 1 && IsIdentity(body.solids[0]->inBody)) {
        shape = body.solids[0]->shape.get();  // a lone centred part needs no compound
    } else if (!body.solids.empty()) {
        body.compound =
            std::make_unique<btCompoundShape>(true, static_cast<int>(body.solids.size()));
        for (ColliderState* part : body.solids) {
            body.compound->addChildShape(part->inBody, part->shape.get());
        }
        shape = body.compound.get();
    }
    btRigidBody& simulated = *body.body;
    simulated.setCollisionShape(shape);
    ConfigureBody(body, properties.inertia);
    body.builtMass = rigidbody.Mass();
    body.builtKinematic = rigidbody.IsKinematic();
    body.builtCenter = rigidbody.centerOfMass_;
    body.scale = transform.LossyScale();
    body.layer = rigidbody.Owner().Layer();
    body.rebuild = false;
    Teleport(body, objectPose, false);
    simulated.setLinearVelocity(body.kinematic ? btVector3(0, 0, 0)
                                               : detail::ToBullet(rigidbody.velocity_));
    simulated.setAngularVelocity(body.kinematic ? btVector3(0, 0, 0)
                                                : detail::ToBullet(rigidbody.angularVelocity_));
    AddToWorld(simulated);
    body.inWorld = true;
    body.wasActive = true;
    body.poseStamp = detail::PoseStamp(transform, nullptr);
    simulated.activate(true);
}

void PhysicsWorld::Impl::ConfigureBody(BodyState& body, const btVector3& inertia) {
    btRigidBody& simulated = *body.body;
    Rigidbody& rigidbody = *body.rigidbody;
    body.kinematic = rigidbody.IsKinematic();
    // Gravity comes from each body's own setting, applied every step.
    int flags = simulated.getFlags() | BT_DISABLE_WORLD_GRAVITY;
    simulated.setFlags(flags);
    int collisionFlags = simulated.getCollisionFlags();
    if (body.kinematic) {
        simulated.setMassProps(0.0f, btVector3(0, 0, 0));
        simulated.setCollisionFlags(collisionFlags | btCollisionObject::CF_KINEMATIC_OBJECT);
        simulated.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        simulated.setMassProps(std::max(rigidbody.Mass(), 1e-7f), inertia);
        simulated.setCollisionFlags(collisionFlags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        simulated.forceActivationState(ACTIVE_TAG);
    }
    simulated.updateInertiaTensor();
    simulated.setDamping(0.0f, 0.0f);  // drag is applied by the world, per step
}

void PhysicsWorld::Impl::Teleport(BodyState& body, const btTransform& objectPose,
                                  bool keepInterpolation) {
    PosesChanged();
    const btTransform pose = objectPose * body.centerFrame;
    btRigidBody& simulated = *body.body;
    simulated.setWorldTransform(pose);
    if (!keepInterpolation) simulated.setInterpolationWorldTransform(pose);
    simulated.activate(true);
    if (body.inWorld) world_.updateSingleAabb(&simulated);
    FollowBody(body);
}

void PhysicsWorld::Impl::FollowBody(BodyState& body) {
    for (ColliderState* trigger : body.triggers) {
        if (trigger->object && trigger->inWorld) PlaceStandalone(*trigger);
    }
}

void PhysicsWorld::Impl::CreateStandalone(ColliderState& c) {
    if (c.trigger) {
        c.object = std::make_unique<btCollisionObject>();
        // Never in Bullet's world: the object holds the trigger's shape and pose for the
        // contact tests after each step. A trigger moving with a body is kinematic.
        const int kind =
            c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        c.object->setCollisionFlags(kind | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        c.object->forceActivationState(DISABLE_DEACTIVATION);  // always tested
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape.get());
        info.m_friction = kFriction;
        c.object = std::make_unique<btRigidBody>(info);
        // Meshes smooth their inside edges in the contact callback (see SmoothInternalEdges).
        if (c.mesh) {
            c.object->setCollisionFlags(c.object->getCollisionFlags() |
                                        btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        }
    }
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(detail::kTagCollider);
    c.object->setUserPointer(&c);
    c.inWorld = false;
}

void PhysicsWorld::Impl::RemoveStandalone(ColliderState& c) {
    if (c.inWorld) {
        btVector3 lo, hi;
        AabbOf(*c.object, lo, hi);
        RemoveFromWorld(*c.object);
        if (!c.trigger) WakeBodiesIn(lo, hi);
    }
    c.object.reset();
    c.inWorld = false;
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderState& c) {
    PosesChanged();
    const btTransform pose = detail::PoseOf(c.collider->GetTransform()) * c.frame;
    const bool wakes = c.inWorld && !c.trigger;
    btVector3 lo, hi;
    if (wakes) AabbOf(*c.object, lo, hi);
    c.object->setWorldTransform(pose);
    c.object->setInterpolationWorldTransform(pose);
    if (!c.inWorld || c.trigger) return;
    world_.updateSingleAabb(c.object.get());
    if (wakes) {
        // Sleeping bodies where it was and where it is now must notice.
        WakeBodiesIn(lo, hi);
        AabbOf(*c.object, lo, hi);
        WakeBodiesIn(lo, hi);
    }
}

namespace {

// Triggers stay out of Bullet's world: they never push back, and the world finds what they
// touch itself, after each step (world_triggers.cpp). In Bullet's broadphase they would be
// paired and tested in every step for nothing.
bool SimulatedByBullet(const btCollisionObject& object) {
    const detail::ColliderState* c = detail::ColliderOf(&object);
    return !(c && c->trigger);
}

}  // namespace

void PhysicsWorld::Impl::AddToWorld(btCollisionObject& object) {
    StructureChanged();
    if (!SimulatedByBullet(object)) return;
    // The layer filter decides every pair, so the group bits let everything through.
    const int all = btBroadphaseProxy::AllFilter;
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        world_.addRigidBody(body, all, all);
    } else {
        world_.addCollisionObject(&object, all, all);
    }
}

void PhysicsWorld::Impl::RemoveFromWorld(btCollisionObject& object) {
    StructureChanged();
    if (!SimulatedByBullet(object)) return;
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        world_.removeRigidBody(body);
    } else {
        world_.removeCollisionObject(&object);
    }
}

void PhysicsWorld::Impl::ReAddEverything() {
    // Bullet filters a pair only when it first forms, so every object joins afresh.
    filtersDirty_ = false;
    for (auto& body : bodies) {
        if (!body->inWorld) continue;
        RemoveFromWorld(*body->body);
        AddToWorld(*body->body);
        body->body->activate(true);
    }
    for (auto& c : colliders) {
        if (!c->object || !c->inWorld) continue;
        RemoveFromWorld(*c->object);
        AddToWorld(*c->object);
    }
}

}  // namespace engine
