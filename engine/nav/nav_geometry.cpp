/*
 * Gathers the triangles a navigation mesh is built from and hashes them together with the build
 * settings. The walk starts at the scene's roots, goes down through active objects and appends
 * their box and mesh colliders, in world space, to one NavGeometry. Several colliders share its
 * buffers, so new indices are offset by the number of vertices already there. The order of the
 * walk decides the order of the buffers, and so the checksum too.
 */
#include "engine/nav/nav_geometry.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh.h"
#include "engine/nav/fnv_hash.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"

namespace engine {
namespace {

bool ActiveByFlags(const SceneObject& object) {
    for (const SceneObject* node = &object; node; node = node->Parent()) {
        if (!node->ActiveSelf()) return false;
    }
    return true;
}

void AddBox(const BoxCollider& box, const Transform& transform, NavGeometry& out) {
    const Vector3 half = box.Size() * 0.5f;
    const Vector3 center = box.Center();
    // Each face as a quad seen from outside: its outward axis and two axes across it.
    const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 outward = axes[axis] * side;
            const auto at = [&](float a, float b) {
                // Each component of local is -1 or 1, a corner of a cube two units wide, which the
                // half sizes then stretch to the box.
                const Vector3 local = outward + u * a + v * b;
                return transform.TransformPoint(
                    center + Vector3{local.x * half.x, local.y * half.y, local.z * half.z});
            };
            Vector3 p0 = at(-1, -1), p1 = at(-1, 1), p2 = at(1, 1), p3 = at(1, -1);
            // Wound so that the front faces outward, whatever the transform mirrors.
            const Vector3 worldOutward = transform.TransformDirection(outward);
            // Swapping p1 and p3 reverses the winding but keeps the diagonal from p0 to p2, so the
            // two triangles below still cover the quad and turn together.
            if (Vector3::Dot(Vector3::Cross(p1 - p0, p2 - p0), worldOutward) < 0) std::swap(p1, p3);
            out.AddTriangle(p0, p1, p2);
            out.AddTriangle(p0, p2, p3);
        }
    }
}

void AddMesh(const MeshCollider& collider, const Transform& transform, NavGeometry& out) {
    const Mesh* mesh = collider.SharedMesh().Get();
    if (!mesh) return;
    const std::vector<Vector3>& vertices = mesh->Vertices();
    const std::vector<int>& triangles = mesh->Triangles();
    // With 24 floats already stored, first is 8, and the mesh's index 2 becomes 10.
    const int first = static_cast<int>(out.vertices.size() / 3);
    out.vertices.reserve(out.vertices.size() + vertices.size() * 3);
    for (const Vector3& vertex : vertices) {
        const Vector3 world = transform.TransformPoint(vertex);
        out.vertices.insert(out.vertices.end(), {world.x, world.y, world.z});
    }
    for (int index : triangles) out.triangles.push_back(first + index);
}

void Collect(const SceneObject& object, LayerMask layers, NavGeometry& out) {
    // An inactive object ends the walk here, so its whole subtree is left out.
    if (!object.ActiveSelf()) return;
    if ((layers.value >> object.Layer()) & 1) {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            const auto* collider = dynamic_cast<const Collider*>(&object.ComponentAt(i));
            if (!collider || !collider->Enabled() || collider->IsTrigger()) continue;
            if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
                AddBox(*box, object.GetTransform(), out);
            } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(collider)) {
                AddMesh(*mesh, object.GetTransform(), out);
            }
        }
    }
    // Children are visited even when this object's layer is not in the mask, as each object is
    // judged by its own layer.
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.ChildAt(i), layers, out);
}

}  // namespace

void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    // The corners are not shared with other triangles: a box adds 12 triangles and 36 vertices.
    const int first = static_cast<int>(vertices.size() / 3);
    for (const Vector3& p : {a, b, c}) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    triangles.insert(triangles.end(), {first, first + 1, first + 2});
}

void CollectNavGeometry(const Scene& scene, LayerMask layers, NavGeometry& out) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (ActiveByFlags(scene.RootAt(i))) Collect(scene.RootAt(i), layers, out);
    }
}

// Floats are hashed by their bits, so 0 and -0 give different sums. Changing the order of the
// settings or adding one changes the checksum of unchanged levels and makes their baked meshes
// stale.
std::uint64_t NavSourceChecksum(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
    FnvHash hash;
    for (float value : {settings.agentRadius, settings.agentHeight, settings.agentClimb,
                        settings.agentSlope, settings.cellSize, settings.cellHeight})
        hash.Float(value);
    for (float value : geometry.vertices) hash.Float(value);
    for (int index : geometry.triangles) hash.Bytes(&index, sizeof index);
    return hash.Value();
}

}  // namespace engine
