#pragma once

// The Bullet side of PhysicsWorld, shared by its source files and by nothing else: game code
// never sees a Bullet type.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine_core.h"
#include "engine/core/object.h"
#include "engine/physics/internal/mesh_data.h"
#include "engine/physics/internal/pose_stamp.h"
#include "engine/physics/internal/query_tree.h"
#include "engine/physics/internal/solver.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_spec.h"

namespace engine {

class Transform;
class SceneObject;

namespace detail {

struct BodyState;

// A collider's primitive after its object's scale, which is what the queries test against.
struct Primitive {
    ShapeSpec::Kind kind = ShapeSpec::Kind::Box;
    Vector3 halfExtents;
    float radius = 0;
    float halfHeight = 0;  // capsule core, caps excluded
    int axis = 1;
};

// One enabled collider. A solid collider of a body is a child of the body's shape; a trigger
// or a static collider has a collision object of its own.
struct ColliderState {
    Collider* collider = nullptr;
    ObjectId id;
    std::int64_t order = 0;  // creation order, the tie-break of every query

    Primitive primitive;
    std::unique_ptr<MeshData> mesh;  // before the shape reading it, so that it goes after it
    std::unique_ptr<btCollisionShape> shape;
    std::vector<float>
        heightData;  // a height field's heights in world units, which its shape reads
    btTransform frame = btTransform::getIdentity();  // in the object's unscaled frame
    Vector3 scale{1, 1, 1};                          // the lossy scale it was built for
    ShapeSpec built;                                 // the spec it was built from
    ObjectId meshId;                                 // a mesh's or a height field's
    std::uint32_t meshVersion = 0;

    std::unique_ptr<btCollisionObject> object;  // static (a btRigidBody) or trigger
    BodyState* body = nullptr;
    btTransform inBodyObject = btTransform::getIdentity();  // frame in the body object's frame
    btTransform inBody = btTransform::getIdentity();        // frame in the body's own frame
    int childIndex = -1;

    std::uint64_t poseStamp = 0;
    int layer = 0;
    bool trigger = false;
    bool shapeDirty = true;
    bool attachDirty = true;
    bool inWorld = false;
};

struct BodyState {
    Rigidbody* rigidbody = nullptr;
    ObjectId id;
    std::int64_t order = 0;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    btTransform centerFrame = btTransform::getIdentity();  // body frame in the object's frame
    btVector3 centroid{0, 0, 0};  // of the solids, in the object's frame, when last built
    Vector3 scale{1, 1, 1};
    std::vector<ColliderState*> solids;  // in creation order; child i of the compound
    std::vector<ColliderState*> triggers;

    std::uint64_t poseStamp = 0;
    int layer = 0;
    // What it was built from; fields written without their setters are noticed too.
    float builtMass = 0;
    bool builtKinematic = false;
    std::optional<Vector3> builtCenter;
    bool rebuild = true;
    bool inWorld = false;
    bool wasActive = true;
    bool kinematic = false;
};

// One trigger overlapping one collider, by creation order of the two.
struct TriggerPair {
    std::int64_t triggerOrder = 0;
    std::int64_t otherOrder = 0;
    ObjectId trigger;
    ObjectId other;

    friend bool operator<(const TriggerPair& a, const TriggerPair& b) {
        return a.triggerOrder != b.triggerOrder ? a.triggerOrder < b.triggerOrder
                                                : a.otherOrder < b.otherOrder;
    }
    friend bool operator==(const TriggerPair& a, const TriggerPair& b) {
        return a.triggerOrder == b.triggerOrder && a.otherOrder == b.otherOrder;
    }
};

// Builds the collider's Bullet shape and query primitive for its spec and its object's scale.
void BuildColliderShape(ColliderState& collider, const ShapeSpec& spec, Vector3 scale);
// Whether the spec differs from the one the shape was built from (a mesh by its version too).
bool SpecChanged(const ColliderState& collider, const ShapeSpec& spec);

// Mass spread over the solids by volume: where its centre lies and how it resists turning, in
// the body object's frame. The inertia is about the solids' own centroid.
struct MassProperties {
    btVector3 centroid{0, 0, 0};
    btVector3 inertia{0, 0, 0};                       // about the principal axes
    btQuaternion axes = btQuaternion::getIdentity();  // principal axes in the object's frame
};
MassProperties ComputeMassProperties(const std::vector<ColliderState*>& solids, float mass);

// What the collision objects carry in their user slots.
enum ObjectTag : int { kTagBody = 1, kTagCollider = 2 };

BodyState* BodyOf(const btCollisionObject* object);
ColliderState* ColliderOf(const btCollisionObject* object);

// Inline: the queries convert every corner of every triangle they test.
inline btVector3 ToBullet(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBullet(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform PoseOf(const Transform& transform);
// Per axis, 1 where the constraints leave a body free to move (or turn) and 0 where frozen.
btVector3 LinearFactor(RigidbodyConstraints constraints);
btVector3 AngularFactor(RigidbodyConstraints constraints);

// Bullet's world without its search for predictive contacts. Those are made only for bodies
// that sweep continuously, and none here does (no motion threshold is ever set); the search
// would still predict every body's motion each step to find that out.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }
};

// What the pairing rules need to know about either side of a pair: a body's part counts as
// its body, on the body's layer; any other collider as itself.
struct PairSide {
    const BodyState* body = nullptr;  // the body it belongs to, if any
    bool dynamic = false;
    bool trigger = false;
    int layer = 0;
};
PairSide SideOf(const btCollisionObject* object);

// Pairs meet when the layers collide and at least one side can move: in Bullet's broadphase
// (solids) and in the trigger pass after each step (triggers).
class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const std::array<std::uint32_t, 32>& matrix) : matrix_(matrix) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    bool MayMeet(const PairSide& a, const PairSide& b) const;
    bool Collide(int layerA, int layerB) const;

private:
    const std::array<std::uint32_t, 32>& matrix_;
};

}  // namespace detail

class PhysicsWorld::Impl {
public:
    Impl();
    ~Impl();

    // The engine whose transforms and layers it follows.
    EngineCore* engine = nullptr;

    // Bringing the simulation in line with the components (world_sync.cpp).
    void Sync(bool beforeStep);
    void AddBody(Rigidbody& rigidbody);
    void RemoveBody(Rigidbody& rigidbody);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void Teleport(detail::BodyState& body, const btTransform& objectPose, bool keepInterpolation);

    // One step (world_step.cpp).
    void Step(float step);
    void Prepare();

    // Trigger enters (world_triggers.cpp).
    void DetectTriggers();
    void DispatchTriggerEnters();
    void ForgetPairsOf(const detail::ColliderState& collider);

    // Queries (world_queries.cpp).
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
    std::size_t OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results,
                              int layerMask, QueryTriggerInteraction triggers);
    void WakeBodiesIn(const btVector3& aabbMin, const btVector3& aabbMax);
    btTransform WorldFrameOf(const detail::ColliderState& collider) const;
    // A collider the query tree holds, where it was when the tree was built.
    struct QueryItem {
        const detail::ColliderState* collider;
        const detail::BodyState* body;  // the body it is a solid of, or null
        btTransform frame;
        btTransform toLocal;  // frame's inverse, made once a pose for every query of it
    };
    // The query tree over the colliders as they are now, built again if the world has changed.
    const detail::QueryTree& CurrentQueryTree();

    void SetGravity(Vector3 gravity);
    bool Collide(int layerA, int layerB) const { return filter_.Collide(layerA, layerB); }
    void FiltersChanged() { filtersDirty_ = true; }
    void MarkDirty() { dirty_ = true; }
    void MarkAttachmentsDirty() { attachmentsDirty_ = dirty_ = true; }

    std::array<std::uint32_t, 32> matrix;
    Vector3 gravity{0, -9.81f, 0};
    std::vector<std::unique_ptr<detail::BodyState>> bodies;
    std::vector<std::unique_ptr<detail::ColliderState>> colliders;

private:
    static detail::BodyState* BodyAbove(const SceneObject& object);
    void SyncBody(detail::BodyState& body);
    void SyncCollider(detail::ColliderState& collider);
    void ResolveAttachment(detail::ColliderState& collider);
    void Detach(detail::ColliderState& collider);
    void BuildShape(detail::ColliderState& collider);
    static void WarnOfMovingMesh(const detail::ColliderState& collider);
    // Takes the body out of the world until its next rebuild, keeping its velocities.
    void Suspend(detail::BodyState& body);
    void RebuildBody(detail::BodyState& body);
    void ConfigureBody(detail::BodyState& body, const btVector3& inertia);
    void FollowBody(detail::BodyState& body);
    void CreateStandalone(detail::ColliderState& collider);
    void RemoveStandalone(detail::ColliderState& collider);
    void PlaceStandalone(detail::ColliderState& collider);
    void AddToWorld(btCollisionObject& object);
    void RemoveFromWorld(btCollisionObject& object);
    void ReAddEverything();
    bool MeshesChanged() const;
    // What changes what the queries see says so: moves by PosesChanged, and colliders or bodies
    // coming, going or being rebuilt by StructureChanged.
    void PosesChanged() { ++poseVersion_; }
    void StructureChanged() { ++structureVersion_; }

    void ApplyPending(detail::BodyState& body, float step);
    void WriteBack(detail::BodyState& body);
    void ReserveTriggerPairs();
    // The colliders the trigger of the query tree's item touches now.
    void CollectTriggerContacts(const detail::QueryTree& tree, int item);
    bool Touching(const QueryItem& a, const QueryItem& b);
    void AddTriggerPair(const detail::ColliderState& a, const detail::ColliderState& b);

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    detail::Solver solver_;
    detail::DynamicsWorld world_;
    detail::LayerFilter filter_;

    std::vector<detail::ColliderState*> meshColliders_;
    std::size_t triggerCount_ = 0;
    std::uint64_t syncedVersion_ = ~0ull;
    bool dirty_ = true;
    bool attachmentsDirty_ = true;
    bool filtersDirty_ = false;
    bool dispatchingNow_ = false;

    // Reused buffers: a steady step or query allocates nothing.
    std::vector<detail::TriggerPair> current_, previous_, entered_, dispatching_;
    btAlignedObjectArray<const btDbvtNode*> stack_;

    detail::QueryTree queryTree_;
    std::vector<detail::QueryTree::Leaf> queryLeaves_;
    std::vector<QueryItem> queryItems_;
    std::uint64_t poseVersion_ = 0;
    std::uint64_t structureVersion_ = 0;
    std::uint64_t treePoses_ = ~0ull;
    std::uint64_t treeStructure_ = ~0ull;
    std::uint64_t treeLayerChanges_ = 0;
};

}  // namespace engine
