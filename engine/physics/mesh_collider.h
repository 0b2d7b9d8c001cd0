#pragma once

#include "engine/core/ref.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/collider.h"

namespace engine {

// A static triangle surface made from a mesh. Rays hit the front faces only (the side the
// triangle winding faces, as RecalculateNormals computes it). Changing the mesh, or the mesh
// changing its vertices or triangles, rebuilds the shape before the next step or query.
// On a moving body it collides only with primitives, never with another mesh.
class MeshCollider : public Collider {
public:
    const Ref<Mesh>& SharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(Ref<Mesh> mesh);

    detail::ShapeSpec Spec() const override;

private:
    friend struct ColliderFields;
    Ref<Mesh> sharedMesh_;
};

}  // namespace engine
