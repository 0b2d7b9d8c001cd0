/*
 * Turns a collider's spec and scale into a Bullet shape, with the frame, primitive and version
 * stamps that go with it, and works out a body's mass, centre and inertia from such colliders.
 * BuildColliderShape clears the state and hands it to one builder per kind, and SpecChanged later
 * holds a new spec against what that build recorded. ComputeMassProperties reads the shape and
 * primitive of each collider and its pose in the body, so all three must be in place before it is
 * called.
 */
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/terrain_shape.h"
#include "engine/physics/internal/world_state.h"

namespace engine::detail {
namespace {

// Bullet rounds convex edges by this much; small shapes take less so they keep their form.
constexpr float kMaximumMargin = 0.04f;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

void BuildBox(ColliderState& c, const ShapeSpec& spec, Vector3 scale) {
    // The spec gives full edge lengths and a mirrored scale must not turn them negative: size (2,
    // 1, 4) at scale (-1, 2, 1) gives half extents (1, 1, 2).
    const Vector3 half = Vector3::Scale(Abs(spec.size), Abs(scale)) * 0.5f;
    auto box = std::make_unique<btBoxShape>(ToBullet(half));
    // A fifth of the thinnest half extent, up to the cap: 0.1 gives a margin of 0.02, and from 0.2
    // on it stays at 0.04.
    box->setMargin(std::min(kMaximumMargin, 0.2f * std::min({half.x, half.y, half.z})));
    c.shape = std::move(box);
    c.primitive.halfExtents = half;
}

void BuildSphere(ColliderState& c, const ShapeSpec& spec, Vector3 scale) {
    const Vector3 a = Abs(scale);
    // A sphere cannot stretch, so the largest scale counts for all axes: radius 0.5 at scale (1,
    // 3, 2) becomes 1.5.
    const float radius = std::fabs(spec.radius) * std::max({a.x, a.y, a.z});
    c.shape = std::make_unique<btSphereShape>(radius);
    c.primitive.radius = radius;
}

void BuildCapsule(ColliderState& c, const ShapeSpec& spec, Vector3 scale, const Object* context) {
    int axis = spec.axis;
    // The spec is recorded with its axis as given, so SpecChanged sees no difference and the
    // warning does not come back until the spec changes.
    if (axis < 0 || axis > 2) {
        Log::Warning("a capsule's direction must be 0, 1 or 2; using 1 (the y axis)", context);
        axis = 1;
    }
    const Vector3 a = Abs(scale);
    // The two axes across the capsule widen it and the one along it only lengthens it; for axis 1
    // the remainders pick z and x.
    const float radius = std::fabs(spec.radius) * std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    const float height = std::fabs(spec.height) * a[axis];
    // The spec's height runs from tip to tip: height 2 with radius 0.5 leaves a half core of 0.5.
    // A height below the diameter leaves 0, which is a ball.
    const float halfCore = std::max(0.0f, height * 0.5f - radius);
    // Bullet's capsule height leaves the caps out.
    if (axis == 0) {
        c.shape = std::make_unique<btCapsuleShapeX>(radius, 2 * halfCore);
    } else if (axis == 1) {
        c.shape = std::make_unique<btCapsuleShape>(radius, 2 * halfCore);
    } else {
        c.shape = std::make_unique<btCapsuleShapeZ>(radius, 2 * halfCore);
    }
    c.primitive.radius = radius;
    c.primitive.halfHeight = halfCore;
    c.primitive.axis = axis;
}

void BuildMesh(ColliderState& c, const ShapeSpec& spec, Vector3 scale, const Object* context) {
    // BuildColliderShape has already dropped the old shape, whose user pointer leads into this
    // data, so the data goes last.
    c.mesh.reset();
    const Mesh* mesh = spec.mesh;
    if (mesh) {
        // Stamped even when no triangle turns out usable, so that SpecChanged stays quiet until
        // the mesh itself changes.
        c.meshId = mesh->Id();
        c.meshVersion = mesh->Version();
    } else {
        c.meshId = {};
    }
    std::vector<float> corners;
    std::vector<int> triangleCorners;
    if (mesh) {
        const auto& vertices = mesh->Vertices();
        const auto& triangles = mesh->Triangles();
        // A mirrored object turns the winding over; swap two corners to keep the front face.
        const bool mirrored = scale.x * scale.y * scale.z < 0.0f;
        const int count = static_cast<int>(vertices.size());
        bool skipped = false;
        // One or two indices left over at the end make no triangle and are passed over; an empty
        // list never enters the loop.
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            int i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            if (std::min({i0, i1, i2}) < 0 || std::max({i0, i1, i2}) >= count) {
                skipped = true;
                continue;
            }
            if (mirrored) std::swap(i1, i2);
            triangleCorners.insert(triangleCorners.end(), {i0, i1, i2});
        }
        if (skipped) {
            Log::Warning(
                "the mesh has triangles outside its vertex list; they are left out of "
                "its collider",
                context);
        }
        // Every vertex is kept, used or not, so the triangles' indices still fit. The scale goes
        // into the corners, and the shape needs none of its own.
        corners.reserve(vertices.size() * 3);
        for (Vector3 v : vertices) {
            const Vector3 scaled = Vector3::Scale(v, scale);
            corners.insert(corners.end(), {scaled.x, scaled.y, scaled.z});
        }
    }
    if (triangleCorners.empty()) {
        c.shape = std::make_unique<btEmptyShape>();  // nothing to collide with
        return;
    }
    auto data = std::make_unique<MeshData>(
        SharedMeshGeometry(std::move(corners), std::move(triangleCorners)));
    std::unique_ptr<btBvhTriangleMeshShape> shape = data->geometry->MakeShape();
    // The pointer stays good when the data moves into c.mesh below, as only its ownership moves.
    // The edge smoothing in the contact callback finds the geometry through it.
    shape->setUserPointer(data.get());
    c.shape = std::move(shape);
    c.mesh = std::move(data);
}

// Bullet's height field centres itself on the middle of its box; the frame puts its first
// height back at the object's origin.
void BuildHeightField(ColliderState& c, const ShapeSpec& spec, Vector3 scale,
                      const Object* context) {
    c.meshId = spec.heightsId;
    c.meshVersion = spec.heightsVersion;
    const int r = spec.resolution;
    const Vector3 size = Vector3::Scale(Abs(spec.size), Abs(scale));
    // Written as negations so that a NaN size is refused too. A height of zero is allowed and
    // makes flat ground.
    if (!spec.heights || r < 2 || !(size.x > 0) || !(size.z > 0)) {
        // No heights and a resolution of 0 is a terrain not yet set up, which gets no warning.
        if (spec.heights || r != 0)
            Log::Warning(
                "a terrain collider needs a height map of at least 2 x 2 over a size "
                "above zero; it collides with nothing",
                context);
        c.heightData.clear();
        c.shape = std::make_unique<btEmptyShape>();
        return;
    }
    // TerrainShape reads the heights in place, so this copy must stay unresized for as long as the
    // shape lives.
    c.heightData.assign(spec.heights, spec.heights + static_cast<std::size_t>(r) * r);
    // Heights are fractions of size.y: 0.5 under a size of 20 becomes 10. The scaling below
    // therefore leaves y at 1.
    for (float& h : c.heightData) h = std::clamp(h, 0.0f, 1.0f) * size.y;
    auto shape = std::make_unique<TerrainShape>(r, c.heightData.data(), std::max(size.y, 1e-4f));
    // A row of r heights spans r - 1 cells: 101 heights over 100 units lie 1 apart.
    shape->setLocalScaling(btVector3(size.x / (r - 1), 1.0f, size.z / (r - 1)));
    c.frame.setOrigin(ToBullet(Vector3::Scale(spec.center, scale) +
                               Vector3{size.x, std::max(size.y, 1e-4f), size.z} * 0.5f));
    c.primitive.halfExtents = Vector3{size.x, size.y, size.z} * 0.5f;
    c.shape = std::move(shape);
}

// Serves as a part's weight when the mass is shared out, as if all parts had one density. Meshes
// and height fields count as their bounding boxes.
float VolumeOf(const ColliderState& c) {
    const Primitive& p = c.primitive;
    const float ball = 4.0f / 3.0f * Mathf::PI * p.radius * p.radius * p.radius;
    switch (p.kind) {
        case ShapeSpec::Kind::Box:
            return 8.0f * p.halfExtents.x * p.halfExtents.y * p.halfExtents.z;
        case ShapeSpec::Kind::Sphere:
            return ball;
        case ShapeSpec::Kind::Capsule:
            return ball + Mathf::PI * p.radius * p.radius * 2.0f * p.halfHeight;
        case ShapeSpec::Kind::Mesh:
        case ShapeSpec::Kind::HeightField: {
            btVector3 lo, hi;
            c.shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            return std::max(0.0f, size.x() * size.y() * size.z());
        }
    }
    return 0.0f;
}

// The inertia of a solid box of that size: meshes stand in as their bounding box.
btVector3 LocalInertiaOf(const ColliderState& c, float mass) {
    btVector3 inertia(0, 0, 0);
    // Bullet's concave shapes offer no usable inertia, so only the convex kinds ask the shape for
    // it.
    if (c.primitive.kind != ShapeSpec::Kind::Mesh &&
        c.primitive.kind != ShapeSpec::Kind::HeightField) {
        c.shape->calculateLocalInertia(mass, inertia);
        return inertia;
    }
    btVector3 lo, hi;
    c.shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 s = hi - lo;
    // For sides 1, 2, 3 and mass 12 this gives (13, 10, 5).
    return btVector3(s.y() * s.y() + s.z() * s.z(), s.x() * s.x() + s.z() * s.z(),
                     s.x() * s.x() + s.y() * s.y()) *
           (mass / 12.0f);
}

}  // namespace

void BuildColliderShape(ColliderState& c, const ShapeSpec& spec, Vector3 scale) {
    c.shape.reset();
    c.primitive = Primitive{};
    c.primitive.kind = spec.kind;
    c.scale = scale;
    // Recorded for SpecChanged. The copy's mesh and heights pointers are not followed there; ids
    // and versions stand in for them.
    c.built = spec;
    // The centre keeps the scale's sign, unlike the sizes, so a mirrored object has its collider
    // on the other side. BuildHeightField moves this origin again.
    c.frame =
        btTransform(btQuaternion::getIdentity(), ToBullet(Vector3::Scale(spec.center, scale)));
    switch (spec.kind) {
        case ShapeSpec::Kind::Box:
            BuildBox(c, spec, scale);
            break;
        case ShapeSpec::Kind::Sphere:
            BuildSphere(c, spec, scale);
            break;
        case ShapeSpec::Kind::Capsule:
            BuildCapsule(c, spec, scale, c.collider);
            break;
        case ShapeSpec::Kind::Mesh:
            BuildMesh(c, spec, scale, c.collider);
            break;
        case ShapeSpec::Kind::HeightField:
            BuildHeightField(c, spec, scale, c.collider);
            break;
    }
}

// Compares only the fields the kind uses, so a new radius on a box builds nothing. Scale is not
// looked at: a caller must hold it against c.scale itself.
bool SpecChanged(const ColliderState& c, const ShapeSpec& spec) {
    const ShapeSpec& built = c.built;
    if (spec.kind != built.kind || !ExactlyEquals(spec.center, built.center)) return true;
    switch (spec.kind) {
        case ShapeSpec::Kind::Box:
            return !ExactlyEquals(spec.size, built.size);
        case ShapeSpec::Kind::Sphere:
            return spec.radius != built.radius;
        case ShapeSpec::Kind::Capsule:
            return spec.radius != built.radius || spec.height != built.height ||
                   spec.axis != built.axis;
        case ShapeSpec::Kind::Mesh: {
            // No mesh gives the same empty id that BuildMesh stamps; the version tells of a mesh
            // edited in place.
            const ObjectId id = spec.mesh ? spec.mesh->Id() : ObjectId{};
            return id != c.meshId || (spec.mesh && spec.mesh->Version() != c.meshVersion);
        }
        case ShapeSpec::Kind::HeightField:
            return spec.heightsId != c.meshId || spec.heightsVersion != c.meshVersion ||
                   spec.resolution != built.resolution || !ExactlyEquals(spec.size, built.size);
    }
    return false;
}

MassProperties ComputeMassProperties(const std::vector<ColliderState*>& solids, float mass) {
    MassProperties result;
    if (solids.empty()) {
        // A body without colliders turns like a ball of radius 0.5.
        const float inertia = 0.1f * mass;
        // That is 2/5 m r², the same about every axis.
        result.inertia = btVector3(inertia, inertia, inertia);
        return result;
    }
    float total = 0.0f;
    for (const ColliderState* c : solids) total += VolumeOf(*c);
    auto share = [&](const ColliderState& c) {
        // Volumes 1 and 3 take a quarter and three quarters of the mass. If every volume is zero
        // the parts share equally, which avoids dividing by zero.
        return total > 0.0f ? VolumeOf(c) / total : 1.0f / static_cast<float>(solids.size());
    };
    for (const ColliderState* c : solids)
        result.centroid += c->inBodyObject.getOrigin() * share(*c);

    // Each part's inertia turned into the object's axes, moved to the centroid.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const ColliderState* c : solids) {
        const float partMass = mass * share(*c);
        const btVector3 local = LocalInertiaOf(*c, partMass);
        const btMatrix3x3& r = c->inBodyObject.getBasis();
        const btMatrix3x3 diagonal(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        tensor += r * diagonal * r.transpose();
        // The parallel axis theorem: a part sitting 2 along x from the centroid adds nothing about
        // x and 4 times its mass about y and z.
        const btVector3 d = c->inBodyObject.getOrigin() - result.centroid;
        const float d2 = d.length2();
        tensor += btMatrix3x3(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              d2 - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              d2 - d.z() * d.z()) *
                  partMass;
    }
    btMatrix3x3 axes;
    // Bullet wants inertia as three numbers, so the symmetric tensor is turned to its principal
    // axes. The call leaves the moments on the diagonal and the rotation in `axes`, and the two
    // only make sense together.
    tensor.diagonalize(axes, 1e-5f, 20);
    result.inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    axes.getRotation(result.axes);
    return result;
}

}  // namespace engine::detail
