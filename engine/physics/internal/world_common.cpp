#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/internal/capsule_mesh.h"
#include "engine/physics/internal/world_state.h"

namespace engine {
namespace detail {

PairSide SideOf(const btCollisionObject* object) {
    if (const BodyState* body = BodyOf(object)) return {body, !body->kinematic, false, body->layer};
    if (const ColliderState* collider = ColliderOf(object)) {
        return {collider->body, false, collider->trigger, collider->layer};
    }
    return {};
}

BodyState* BodyOf(const btCollisionObject* object) {
    if (!object || object->getUserIndex() != kTagBody) return nullptr;
    return static_cast<BodyState*>(object->getUserPointer());
}

ColliderState* ColliderOf(const btCollisionObject* object) {
    if (!object || object->getUserIndex() != kTagCollider) return nullptr;
    return static_cast<ColliderState*>(object->getUserPointer());
}

btTransform PoseOf(const Transform& transform) {
    return btTransform(ToBullet(transform.Rotation()), ToBullet(transform.Position()));
}

namespace {
btVector3 FreeAxes(RigidbodyConstraints constraints, RigidbodyConstraints x, RigidbodyConstraints y,
                   RigidbodyConstraints z) {
    return {HasAny(constraints, x) ? 0.0f : 1.0f, HasAny(constraints, y) ? 0.0f : 1.0f,
            HasAny(constraints, z) ? 0.0f : 1.0f};
}
}  // namespace

btVector3 LinearFactor(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return FreeAxes(c, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ);
}

btVector3 AngularFactor(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return FreeAxes(c, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ);
}

bool LayerFilter::Collide(int layerA, int layerB) const {
    return ((matrix_[layerA] >> layerB) & 1u) && ((matrix_[layerB] >> layerA) & 1u);
}

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    return MayMeet(SideOf(static_cast<const btCollisionObject*>(a->m_clientObject)),
                   SideOf(static_cast<const btCollisionObject*>(b->m_clientObject)));
}

bool LayerFilter::MayMeet(const PairSide& sa, const PairSide& sb) const {
    if (!sa.body && !sb.body) return false;  // static against static never changes
    if (sa.body == sb.body) return false;    // the parts of one body do not meet
    // Without a trigger only a dynamic body has anything to gain from a contact.
    if (!sa.trigger && !sb.trigger && !sa.dynamic && !sb.dynamic) return false;
    return Collide(sa.layer, sb.layer);
}

}  // namespace detail

namespace {
std::array<std::uint32_t, 32> AllLayersCollide() {
    std::array<std::uint32_t, 32> rows;
    rows.fill(~0u);
    return rows;
}
// Bullet reports contacts against single triangles; a body sliding across a mesh would bounce on
// every edge between two triangles of one flat surface. The edge information built with each
// mesh shape turns such contacts back to the surface's own normal.
//
// A contact straight along a triangle's own normal has nothing to smooth, and most contacts of
// bodies on a surface are such: they skip the edge search.
bool AlongTheFace(const btManifoldPoint& point, const btCollisionObjectWrapper& triangle,
                  int index) {
    const btCollisionShape* mesh = triangle.getCollisionObject()->getCollisionShape();
    if (mesh->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
    const auto* data = static_cast<const detail::MeshData*>(mesh->getUserPointer());
    if (!data || index < 0 || index >= data->geometry->TriangleCount()) return false;
    const btVector3 face =
        triangle.getWorldTransform().getBasis() * data->geometry->Frame(index).face;
    return face.dot(point.m_normalWorldOnB) >= 1 - 1e-6f;
}

bool SmoothInternalEdges(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                         const btCollisionObjectWrapper* b, int partB, int indexB) {
    // Manifolds against meshes put the mesh second, so the triangle is always on this side.
    if (AlongTheFace(point, *b, indexB)) return false;
    btAdjustInternalEdgeContacts(point, b, a, partB, indexB);
    return false;
}

}  // namespace

PhysicsWorld::Impl::Impl()
    : matrix(AllLayersCollide()),
      dispatcher_(&configuration_),
      world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
      filter_(matrix) {
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    // New pairs are found once per step, tree against tree, rather than each time a moving
    // body's box is updated: with a crowd of runners that is cheaper. And a moving body's box in
    // the tree reaches ahead of it by half its size, so that a runner keeps its box for a few
    // steps instead of being filed again every step.
    broadphase_.m_deferedcollide = true;
    broadphase_.m_prediction = 1;
    detail::CapsuleMeshAlgorithm::Register(dispatcher_);
    world_.setGravity(detail::ToBullet(gravity));
    // Bullet's one callback for the process, set by the first world on whatever thread: the
    // batch makes worlds on many at once, and others read it as they step.
    static const bool smoothing = [] {
        gContactAddedCallback = &SmoothInternalEdges;
        return true;
    }();
    (void)smoothing;
    // Sleeping and static objects keep their bounds until something moves them.
    world_.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet must let go of every object before the objects and their shapes go.
    for (auto& body : bodies) {
        if (body->inWorld) world_.removeRigidBody(body->body.get());
    }
    for (auto& collider : colliders) {
        if (collider->object && collider->inWorld) RemoveFromWorld(*collider->object);
    }
}

void PhysicsWorld::Impl::SetGravity(Vector3 value) {
    gravity = value;
    world_.setGravity(detail::ToBullet(value));
    for (auto& body : bodies) {
        if (body->inWorld) body->body->activate(true);
    }
}

}  // namespace engine
