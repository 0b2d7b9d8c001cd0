#include "engine/physics/internal/capsule_mesh.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/physics/internal/mesh_data.h"

namespace engine::detail {
namespace {

// The dispatcher's pool hands out blocks the size of its largest built-in algorithm; staying
// within one keeps every pair off the heap.
static_assert(sizeof(CapsuleMeshAlgorithm) <= sizeof(btConvexConcaveCollisionAlgorithm));

struct Closest {
    btVector3 onSegment{0, 0, 0};
    btVector3 onTriangle{0, 0, 0};
    btScalar distanceSquared = BT_LARGE_FLOAT;

    void Offer(const btVector3& s, const btVector3& t) {
        const btScalar d = (s - t).length2();
        if (d < distanceSquared) {
            distanceSquared = d;
            onSegment = s;
            onTriangle = t;
        }
    }
};

// The point of triangle abc nearest to p, by the triangle's Voronoi regions.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const btScalar denominator = 1 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// The closest points of segments p1q1 and p2q2.
void ClosestOfSegments(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                       const btVector3& q2, btVector3& c1, btVector3& c2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar kTiny = 1e-12f;
    btScalar s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= kTiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denominator = a * e - b * b;
            s = denominator != 0
                    ? std::clamp((b * f - c * e) / denominator, btScalar(0), btScalar(1))
                    : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Where segment pq passes through triangle abc, if it does.
bool SegmentThroughTriangle(const btVector3& p, const btVector3& q, const btVector3& a,
                            const btVector3& b, const btVector3& c, const btVector3& normal,
                            btVector3& at) {
    const btScalar dp = normal.dot(p - a), dq = normal.dot(q - a);
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq) return false;
    at = p + (q - p) * (dp / (dp - dq));
    return normal.dot((b - a).cross(at - a)) >= 0 && normal.dot((c - b).cross(at - b)) >= 0 &&
           normal.dot((a - c).cross(at - c)) >= 0;
}

// Tests the capsule, given by its axis segment in the mesh's space, against each triangle the
// mesh offers and reports every contact within reach.
class TriangleTester : public btTriangleCallback {
public:
    TriangleTester(const btVector3& p, const btVector3& q, btScalar radius, btScalar margin,
                   btScalar reach, const btCollisionObjectWrapper& mesh, const MeshData* meshData,
                   btManifoldResult& result)
        : p_(p),
          q_(q),
          radius_(radius),
          margin_(margin),
          reach_(reach),
          mesh_(mesh),
          geometry_(meshData ? meshData->geometry.get() : nullptr),
          flatEdges_(geometry_ ? geometry_->FlatEdges() : nullptr),
          result_(result) {}

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        const btVector3 &a = triangle[0], &b = triangle[1], &c = triangle[2];
        const btVector3 cross = (b - a).cross(c - a);
        const btScalar area2 = cross.length2();
        if (area2 <= SIMD_EPSILON * SIMD_EPSILON) return;  // a sliver has no face to stand on
        const btVector3 face = cross / btSqrt(area2);
        // Most triangles near a long thin road are coplanar with it but far along it: the plane
        // test alone cannot reject them, the closest points can.
        const btScalar dp = face.dot(p_ - a), dq = face.dot(q_ - a);
        if (std::min(std::abs(dp), std::abs(dq)) > reach_ && (dp > 0) == (dq > 0)) return;
        if (OutsideAnEdge(a, b, face) || OutsideAnEdge(b, c, face) || OutsideAnEdge(c, a, face))
            return;

        btVector3 normal, onTriangle;
        btScalar depth;
        btVector3 crossing;
        const btVector3 centre = (p_ + q_) * 0.5f;
        if (SegmentThroughTriangle(p_, q_, a, b, c, face, crossing)) {
            normal = face.dot(centre - a) < 0 ? -face : face;
            onTriangle = crossing;
            depth = -radius_;
        } else {
            Closest closest;
            closest.Offer(p_, ClosestOnTriangle(p_, a, b, c));
            closest.Offer(q_, ClosestOnTriangle(q_, a, b, c));
            ClosestEdges(a, b, c, closest);
            if (closest.distanceSquared > reach_ * reach_) return;
            if (flatEdges_ && BelongsToAFlatNeighbour(triangle, flatEdges_[triangleIndex], face,
                                                      closest.onSegment)) {
                return;
            }
            const btScalar distance = btSqrt(closest.distanceSquared);
            if (distance > SIMD_EPSILON) {
                normal = (closest.onSegment - closest.onTriangle) / distance;
            } else {
                normal = face.dot(centre - a) < 0 ? -face : face;
            }
            onTriangle = closest.onTriangle;
            depth = distance - radius_;
        }
        Report(triangle, partId, triangleIndex, normal, onTriangle + normal * margin_, depth);
    }

    // Tests one of the mesh's own triangles, by the planes worked out for it. Most triangles
    // near a runner are settled by them: too far from a plane, wholly beyond an edge, under
    // the capsule's face, or beyond edges shared with flat neighbours only. The rest take the
    // general test.
    void Test(int triangle) {
        const MeshGeometry& mesh = *geometry_;
        const TriangleFrame& frame = mesh.Frame(triangle);
        if (frame.face.isZero()) return;
        const btScalar dp = frame.face.dot(p_) - frame.faceOffset;
        const btScalar dq = frame.face.dot(q_) - frame.faceOffset;
        if (std::min(std::abs(dp), std::abs(dq)) > reach_ && (dp > 0) == (dq > 0)) return;
        unsigned beyondP = 0, beyondQ = 0;  // bit k: past edge k
        for (int k = 0; k < 3; ++k) {
            const btScalar op = frame.outward[k].dot(p_) - frame.edgeOffset[k];
            const btScalar oq = frame.outward[k].dot(q_) - frame.edgeOffset[k];
            if (op > reach_ && oq > reach_) return;
            beyondP |= static_cast<unsigned>(op > kEdgeTolerance) << k;
            beyondQ |= static_cast<unsigned>(oq > kEdgeTolerance) << k;
        }
        btVector3 corners[3];
        mesh.Corners(triangle, corners);
        if (beyondP == 0 && beyondQ == 0) {
            FaceContact(corners, triangle, frame.face, dp, dq);
            return;
        }
        // Both ends past the same edges, all shared with flat neighbours: the whole segment is,
        // and so is its nearest point (see BelongsToAFlatNeighbour).
        if (beyondP == beyondQ && (beyondP & ~unsigned{flatEdges_[triangle]}) == 0) return;
        processTriangle(corners, 0, triangle);
    }

private:
    // Both ends of the segment stand over the triangle: the nearer end is nearest, straight
    // along the face's normal, unless the segment passes through it.
    void FaceContact(btVector3* corners, int triangle, const btVector3& face, btScalar dp,
                     btScalar dq) {
        const btVector3 centre = (p_ + q_) * 0.5f;
        const btVector3 towardsCentre = face.dot(centre - corners[0]) < 0 ? -face : face;
        if (!((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq)) {
            const btVector3 crossing = p_ + (q_ - p_) * (dp / (dp - dq));
            Report(corners, 0, triangle, towardsCentre, crossing + towardsCentre * margin_,
                   -radius_);
            return;
        }
        const bool nearerP = std::abs(dp) <= std::abs(dq);
        const btScalar offset = nearerP ? dp : dq;
        const btScalar distance = std::abs(offset);
        if (distance > reach_) return;
        const btVector3 onTriangle = (nearerP ? p_ : q_) - face * offset;
        const btVector3 normal =
            distance > SIMD_EPSILON ? (offset > 0 ? face : -face) : towardsCentre;
        Report(corners, 0, triangle, normal, onTriangle + normal * margin_, distance - radius_);
    }

    // How far past an edge a point must be to count as beyond it.
    static constexpr btScalar kEdgeTolerance = 1e-4f;

    // Whether the capsule's nearest point stands over the plane beyond edges that this triangle
    // shares with neighbours in its plane only. The neighbour there offers the same contact with
    // the face's normal; this triangle's edge would offer it tilted, and from a point off the
    // capsule's underside, which sets a lying capsule rolling.
    static bool BelongsToAFlatNeighbour(const btVector3* corners, std::uint8_t flat,
                                        const btVector3& face, const btVector3& point) {
        if (flat == 0) return false;
        bool beyond = false;
        for (int k = 0; k < 3; ++k) {
            const btVector3& from = corners[k];
            const btVector3 edge = corners[(k + 1) % 3] - from;
            const btScalar out = edge.cross(face).dot(point - from);  // |edge| times the distance
            if (out * out <= kEdgeTolerance * kEdgeTolerance * edge.length2() || out < 0) continue;
            if (!(flat & (1u << k))) return false;
            beyond = true;
        }
        return beyond;
    }

    // Whether the whole segment lies beyond the edge from `from` to `to`, farther out than the
    // reach: a cheap rejection of the thin triangles of a long road whose boxes hold the capsule.
    bool OutsideAnEdge(const btVector3& from, const btVector3& to, const btVector3& face) const {
        const btVector3 outward = (to - from).cross(face);  // as long as the edge
        const btScalar dp = outward.dot(p_ - from), dq = outward.dot(q_ - from);
        const btScalar limit = reach_ * reach_ * outward.length2();
        return dp > 0 && dq > 0 && dp * dp > limit && dq * dq > limit;
    }

    void ClosestEdges(const btVector3& a, const btVector3& b, const btVector3& c,
                      Closest& closest) const {
        const btVector3* corners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            btVector3 s, t;
            ClosestOfSegments(p_, q_, *corners[i], *corners[(i + 1) % 3], s, t);
            closest.Offer(s, t);
        }
    }

    // Contacts name the triangle they are on, as the contact callbacks (edge smoothing) expect.
    void Report(const btVector3* triangle, int partId, int triangleIndex,
                const btVector3& localNormal, const btVector3& localSurface, btScalar depth) {
        const btTransform& pose = mesh_.getWorldTransform();
        const btVector3 normal = pose.getBasis() * localNormal;
        const btVector3 surface = pose * localSurface;
        btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
        shape.setMargin(margin_);
        btCollisionObjectWrapper triangleWrap(&mesh_, &shape, mesh_.getCollisionObject(), pose,
                                              partId, triangleIndex);
        // The manifold always has the capsule first and the mesh second, and contacts are told in
        // its terms: the normal on the triangle, towards the capsule. Only the wrapper standing
        // for the mesh in the result changes, to the triangle's.
        if (result_.getBody0Internal() == mesh_.getCollisionObject()) {
            const btCollisionObjectWrapper* previous = result_.getBody0Wrap();
            result_.setBody0Wrap(&triangleWrap);
            result_.setShapeIdentifiersA(partId, triangleIndex);
            result_.addContactPoint(normal, surface, depth);
            result_.setBody0Wrap(previous);
        } else {
            const btCollisionObjectWrapper* previous = result_.getBody1Wrap();
            result_.setBody1Wrap(&triangleWrap);
            result_.setShapeIdentifiersB(partId, triangleIndex);
            result_.addContactPoint(normal, surface, depth);
            result_.setBody1Wrap(previous);
        }
    }

    btVector3 p_, q_;
    btScalar radius_, margin_, reach_;
    const btCollisionObjectWrapper& mesh_;
    const MeshGeometry* geometry_;  // the triangles' frames and flat edges, when known
    const std::uint8_t* flatEdges_;
    btManifoldResult& result_;
};

}  // namespace

CapsuleMeshAlgorithm::CapsuleMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                           const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(info, body0, body1), swapped_(swapped) {
    // Capsule first, mesh second, whatever the pair's order: contact callbacks then always find
    // the triangle on the second side, as the edge smoothing reads it.
    const btCollisionObjectWrapper* capsule = swapped ? body1 : body0;
    const btCollisionObjectWrapper* mesh = swapped ? body0 : body1;
    manifold_ =
        m_dispatcher->getNewManifold(capsule->getCollisionObject(), mesh->getCollisionObject());
}

CapsuleMeshAlgorithm::~CapsuleMeshAlgorithm() {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleMeshAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold_) manifolds.push_back(manifold_);
}

void CapsuleMeshAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                            const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo&, btManifoldResult* result) {
    const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* meshWrap = swapped_ ? body0 : body1;
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
    result->setPersistentManifold(manifold_);

    // Everything is measured in the mesh's own space, where its triangles are.
    const btTransform capsuleInMesh =
        meshWrap->getWorldTransform().inverseTimes(capsuleWrap->getWorldTransform());
    btVector3 axis(0, 0, 0);
    axis[capsule->getUpAxis()] = capsule->getHalfHeight();
    const btVector3 p = capsuleInMesh * -axis, q = capsuleInMesh * axis;
    const btScalar margin = mesh->getMargin();
    const btScalar radius = capsule->getRadius() + margin;
    const btScalar reach = radius + manifold_->getContactBreakingThreshold();

    const btVector3 extent(reach, reach, reach);
    const auto* data = static_cast<const MeshData*>(mesh->getUserPointer());
    TriangleTester tester(p, q, radius, margin, reach, *meshWrap, data, *result);
    btVector3 low = p, high = p;
    low.setMin(q);
    high.setMax(q);
    if (data) {
        data->ForEachNear(low - extent, high + extent,
                          [&](int triangle) { tester.Test(triangle); });
    } else {
        mesh->processAllTriangles(&tester, low - extent, high + extent);
    }
    result->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleMeshAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleMeshAlgorithm));
    return new (memory) CapsuleMeshAlgorithm(info, body0, body1, m_swapped);
}

void CapsuleMeshAlgorithm::Register(btCollisionDispatcher& dispatcher) {
    // Made once for every world, whichever thread makes the first: worlds are made on many.
    static CreateFunc forward;
    static CreateFunc backward = [] {
        CreateFunc swapped;
        swapped.m_swapped = true;
        return swapped;
    }();
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                           &forward);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE,
                                           &backward);
}

}  // namespace engine::detail
