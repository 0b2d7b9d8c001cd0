// Ray casts and sphere overlaps: the query tree finds the candidates by box and layer, then
// each collider is tested exactly as its own primitive, so that the parts of a compound body,
// their layers and their trigger flags all answer for themselves.

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/internal/primitive_queries.h"
#include "engine/physics/internal/terrain_shape.h"
#include "engine/physics/internal/world_state.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;
using detail::FromBullet;
using detail::ShapeSpec;
using detail::ToBullet;

namespace {

bool Wanted(const ColliderState& c, int layerMask, QueryTriggerInteraction triggers) {
    if (c.trigger && triggers == QueryTriggerInteraction::Ignore) return false;
    const int layer = c.collider->Owner().Layer();  // read live: layers may change any time
    return (static_cast<unsigned>(layerMask) >> layer) & 1u;
}

// The nearest front face a ray meets in a mesh, walking the mesh's grid from the ray's origin.
bool RayAgainstMesh(const detail::MeshData& mesh, Vector3 origin, Vector3 direction,
                    float maxDistance, detail::RayResult& out) {
    float best = maxDistance;
    bool found = false;
    mesh.ForEachAlong(ToBullet(origin), ToBullet(direction), maxDistance, [&](int triangle) {
        btVector3 corners[3];
        mesh.geometry->Corners(triangle, corners);
        detail::RayResult result;
        if (detail::RayTriangle(origin, direction, FromBullet(corners[0]), FromBullet(corners[1]),
                                FromBullet(corners[2]), best, result)) {
            best = result.distance;
            out = result;
            found = true;
        }
        return best;
    });
    return found;
}

bool SphereAgainstMesh(const detail::MeshData& mesh, Vector3 center, float radius) {
    bool found = false;
    const btVector3 extent(radius, radius, radius);
    mesh.ForEachNear(ToBullet(center) - extent, ToBullet(center) + extent, [&](int triangle) {
        if (found) return;
        btVector3 corners[3];
        mesh.geometry->Corners(triangle, corners);
        const Vector3 closest = detail::ClosestPointOnTriangle(
            center, FromBullet(corners[0]), FromBullet(corners[1]), FromBullet(corners[2]));
        found = (closest - center).SqrMagnitude() <= radius * radius;
    });
    return found;
}

// Calls `fn(a, b, c)` for each triangle of a height field, in its shape's frame.
template <class Fn>
class TriangleVisitor : public btTriangleCallback {
public:
    explicit TriangleVisitor(Fn& fn) : fn_(fn) {}
    void processTriangle(btVector3* corners, int, int) override {
        fn_(FromBullet(corners[0]), FromBullet(corners[1]), FromBullet(corners[2]));
    }

private:
    Fn& fn_;
};

// The nearest triangle a ray meets in a height field, from either side: the ground has no
// inside to be inside of.
// A height field's shape is a terrain shape exactly when it has heights (else it is empty).
const detail::TerrainShape* HeightFieldOf(const ColliderState& c) {
    return c.heightData.empty() ? nullptr : static_cast<const detail::TerrainShape*>(c.shape.get());
}

bool RayAgainstHeightField(const ColliderState& c, Vector3 origin, Vector3 direction,
                           float maxDistance, detail::RayResult& out) {
    const detail::TerrainShape* field = HeightFieldOf(c);
    if (!field || !(maxDistance > 0)) return false;
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    float best = maxDistance;
    bool found = false;
    auto test = [&](Vector3 a, Vector3 b, Vector3 t) {
        detail::RayResult result;
        if (detail::RayTriangle(origin, direction, a, b, t, best, result) ||
            detail::RayTriangle(origin, direction, a, t, b, best, result)) {
            best = result.distance;
            out = result;
            found = true;
        }
    };
    TriangleVisitor visitor(test);
    field->Raycast(&visitor, ToBullet(origin), ToBullet(origin + direction * reach));
    return found;
}

bool SphereAgainstHeightField(const ColliderState& c, Vector3 center, float radius) {
    const detail::TerrainShape* field = HeightFieldOf(c);
    if (!field) return false;
    bool found = false;
    auto test = [&](Vector3 a, Vector3 b, Vector3 t) {
        if (found) return;
        const Vector3 closest = detail::ClosestPointOnTriangle(center, a, b, t);
        found = (closest - center).SqrMagnitude() <= radius * radius;
    };
    TriangleVisitor visitor(test);
    const btVector3 extent(radius, radius, radius);
    field->processAllTriangles(&visitor, ToBullet(center) - extent, ToBullet(center) + extent);
    return found;
}

// A ray against one collider, in its primitive's frame.
bool RayAgainst(const ColliderState& c, Vector3 origin, Vector3 direction, float maxDistance,
                detail::RayResult& out) {
    const detail::Primitive& p = c.primitive;
    switch (p.kind) {
        case ShapeSpec::Kind::Box:
            return detail::RayBox(origin, direction, p.halfExtents, maxDistance, out);
        case ShapeSpec::Kind::Sphere:
            return detail::RaySphere(origin, direction, p.radius, maxDistance, out);
        case ShapeSpec::Kind::Capsule:
            return detail::RayCapsule(origin, direction, p.radius, p.halfHeight, p.axis,
                                      maxDistance, out);
        case ShapeSpec::Kind::Mesh:
            return c.mesh && RayAgainstMesh(*c.mesh, origin, direction, maxDistance, out);
        case ShapeSpec::Kind::HeightField:
            return RayAgainstHeightField(c, origin, direction, maxDistance, out);
    }
    return false;
}

bool SphereAgainst(const ColliderState& c, Vector3 center, float radius) {
    const detail::Primitive& p = c.primitive;
    switch (p.kind) {
        case ShapeSpec::Kind::Box:
            return detail::SphereOverlapsBox(center, radius, p.halfExtents);
        case ShapeSpec::Kind::Sphere:
            return detail::SphereOverlapsSphere(center, radius, p.radius);
        case ShapeSpec::Kind::Capsule:
            return detail::SphereOverlapsCapsule(center, radius, p.radius, p.halfHeight, p.axis);
        case ShapeSpec::Kind::Mesh:
            return c.mesh && SphereAgainstMesh(*c.mesh, center, radius);
        case ShapeSpec::Kind::HeightField:
            return SphereAgainstHeightField(c, center, radius);
    }
    return false;
}

// The nearest hit among the colliders offered to it.
class RayCollector {
public:
    RayCollector(Vector3 origin, Vector3 direction, float length, int layerMask,
                 QueryTriggerInteraction triggers)
        : origin_(origin),
          direction_(direction),
          best_(length),
          layerMask_(layerMask),
          triggers_(triggers) {}

    void Test(const ColliderState& c, const btTransform& frame, const btTransform& toLocal) {
        if (!Wanted(c, layerMask_, triggers_)) return;
        const Vector3 origin = FromBullet(toLocal * ToBullet(origin_));
        const Vector3 direction = FromBullet(toLocal.getBasis() * ToBullet(direction_));
        detail::RayResult result;
        if (!RayAgainst(c, origin, direction, best_, result)) return;
        // Equal distances go to the older collider, whatever order the tree visits them in.
        if (hit && result.distance == best_ && c.order > hit->order) return;
        hit = &c;
        best_ = distance = result.distance;
        normal = FromBullet(frame.getBasis() * ToBullet(result.normal)).Normalized();
    }

    float Best() const { return best_; }

    const ColliderState* hit = nullptr;
    float distance = 0;
    Vector3 normal;

private:
    Vector3 origin_, direction_;
    float best_;
    int layerMask_;
    QueryTriggerInteraction triggers_;
};

// Boxes are tested a little long at the far end of a ray: a hit at exactly that distance, or
// one sharing its distance with an older collider, is still found.
float Overreach(float length) {
    return length + 1e-3f + length * 1e-5f;
}

// Visits the broadphase leaves whose boxes meet a box, with the caller's stack.
template <class Fn>
class LeafVisitor : public btDbvt::ICollide {
public:
    explicit LeafVisitor(Fn& fn) : fn_(fn) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btDbvtProxy*>(leaf->data);
        fn_(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

private:
    Fn& fn_;
};

template <class Fn>
void VisitBox(btDbvtBroadphase& broadphase, btAlignedObjectArray<const btDbvtNode*>& stack,
              const btVector3& lo, const btVector3& hi, Fn fn) {
    const btDbvtVolume volume = btDbvtVolume::FromMM(lo, hi);
    LeafVisitor<Fn> visitor(fn);
    for (btDbvt& tree : broadphase.m_sets)
        tree.collideTVNoStackAlloc(tree.m_root, volume, stack, visitor);
}

}  // namespace

btTransform PhysicsWorld::Impl::WorldFrameOf(const ColliderState& c) const {
    if (c.body && !c.trigger) return c.body->body->getWorldTransform() * c.inBody;
    return c.object ? c.object->getWorldTransform() : btTransform::getIdentity();
}

bool PhysicsWorld::Impl::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                                 float maxDistance, int layerMask,
                                 QueryTriggerInteraction triggers) {
    Sync(false);
    const Vector3 unit = direction.Normalized();
    if (unit == Vector3::Zero() || !(maxDistance >= 0.0f)) return false;
    const detail::QueryTree& tree = CurrentQueryTree();
    // An endless ray only needs to cross the world's bounds, and stays precise by stopping there.
    btVector3 lo, hi;
    if (!tree.Bounds(lo, hi)) return false;
    const float reach = (ToBullet(origin) - (lo + hi) * 0.5f).length() + (hi - lo).length() * 0.5f;
    const float length = std::min(maxDistance, reach + 1.0f);
    RayCollector collector(origin, unit, length, layerMask, triggers);
    // Height fields wait for the rest: their boxes hold every ray above the ground, and a ray
    // shortened by the track it met passes over them at once. The nearest hit does not hang on
    // the order of the tests.
    constexpr int kMostWaiting = 8;
    int waiting[kMostWaiting];
    int waitingCount = 0;
    auto test = [&](int item) {
        const QueryItem& candidate = queryItems_[item];
        collector.Test(*candidate.collider, candidate.frame, candidate.toLocal);
    };
    tree.Ray(ToBullet(origin), ToBullet(unit), Overreach(length),
             static_cast<std::uint32_t>(layerMask), [&](int item) {
                 const bool field =
                     queryItems_[item].collider->primitive.kind == ShapeSpec::Kind::HeightField;
                 if (field && waitingCount < kMostWaiting) {
                     waiting[waitingCount++] = item;
                 } else {
                     test(item);
                 }
                 return Overreach(collector.Best());
             });
    for (int i = 0; i < waitingCount; ++i) test(waiting[i]);
    if (!collector.hit) return false;
    const ColliderState& c = *collector.hit;
    hit.distance = collector.distance;
    hit.point = origin + unit * collector.distance;
    hit.normal = collector.normal;
    hit.collider = c.collider;
    hit.rigidbody = c.body ? c.body->rigidbody : nullptr;
    return true;
}

std::size_t PhysicsWorld::Impl::OverlapSphere(Vector3 center, float radius,
                                              std::vector<Collider*>& results, int layerMask,
                                              QueryTriggerInteraction triggers) {
    results.clear();
    if (!(radius >= 0.0f)) return 0;
    Sync(false);
    const detail::QueryTree& tree = CurrentQueryTree();
    // Room for every collider the world holds, made on the first query: a later one allocates
    // nothing however many it finds, until the world grows.
    if (results.capacity() < queryItems_.size()) results.reserve(queryItems_.size());
    const btVector3 extent(radius, radius, radius);
    tree.Box(ToBullet(center) - extent, ToBullet(center) + extent,
             static_cast<std::uint32_t>(layerMask), [&](int item) {
                 const QueryItem& candidate = queryItems_[item];
                 const ColliderState& c = *candidate.collider;
                 if (!Wanted(c, layerMask, triggers)) return;
                 const Vector3 local = FromBullet(candidate.toLocal * ToBullet(center));
                 if (SphereAgainst(c, local, radius)) results.push_back(c.collider);
             });
    std::sort(results.begin(), results.end(), [](const Collider* a, const Collider* b) {
        return a->InstanceId() < b->InstanceId();
    });
    return results.size();
}

namespace {

// Where a collider the query tree holds is now, and its box there.
void Place(PhysicsWorld::Impl::QueryItem& item, detail::QueryTree::Leaf& leaf) {
    const ColliderState& c = *item.collider;
    item.frame =
        item.body ? item.body->body->getWorldTransform() * c.inBody : c.object->getWorldTransform();
    item.toLocal = item.frame.inverse();
    c.shape->getAabb(item.frame, leaf.lo, leaf.hi);
    // A collider somewhere unreal can never be hit, and must not upset the tree.
    const btVector3 sum = leaf.lo + leaf.hi;
    if (!std::isfinite(sum.x() + sum.y() + sum.z())) detail::QueryTree::MakeEmpty(leaf);
}

}  // namespace

const detail::QueryTree& PhysicsWorld::Impl::CurrentQueryTree() {
    if (treeStructure_ == structureVersion_ && treeLayerChanges_ == engine->LayerVersion()) {
        if (treePoses_ != poseVersion_) {
            for (detail::QueryTree::Leaf& leaf : queryLeaves_) Place(queryItems_[leaf.item], leaf);
            queryTree_.Refit();
            treePoses_ = poseVersion_;
        }
        return queryTree_;
    }
    queryLeaves_.clear();
    queryItems_.clear();
    auto add = [&](const ColliderState& c, const BodyState* body) {
        const int layer = c.collider->Owner().Layer();
        detail::QueryTree::Leaf leaf;
        leaf.layers = layer >= 0 && layer < 32 ? 1u << layer : 0u;
        leaf.item = static_cast<int>(queryItems_.size());
        queryItems_.push_back({&c, body, btTransform::getIdentity(), btTransform::getIdentity()});
        Place(queryItems_.back(), leaf);
        queryLeaves_.push_back(leaf);
    };
    for (const auto& body : bodies) {
        if (!body->inWorld) continue;
        for (const ColliderState* part : body->solids) add(*part, body.get());
    }
    for (const auto& c : colliders) {
        if (c->object && c->inWorld) add(*c, nullptr);
    }
    queryTree_.Build(queryLeaves_);
    treeStructure_ = structureVersion_;
    treePoses_ = poseVersion_;
    treeLayerChanges_ = engine->LayerVersion();
    return queryTree_;
}

void PhysicsWorld::Impl::WakeBodiesIn(const btVector3& lo, const btVector3& hi) {
    VisitBox(broadphase_, stack_, lo, hi, [](const btCollisionObject* object) {
        if (const BodyState* body = detail::BodyOf(object)) {
            if (!body->kinematic) body->body->activate(true);
        }
    });
}

}  // namespace engine
