#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/geometry/mesh.h"

namespace engine {

// Holds the mesh its object is drawn with.
class MeshFilter : public Component {
public:
    const Ref<Mesh>& SharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(Ref<Mesh> mesh) { sharedMesh_ = mesh; }

private:
    friend struct MeshFilterFields;
    Ref<Mesh> sharedMesh_;
};

}  // namespace engine
