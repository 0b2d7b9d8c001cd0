#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/pose_track.h"

namespace engine {

// Draws its object's mesh (the MeshFilter beside it) with a material: the mesh's triangles,
// placed by the object's transform, in the material's base colour and base texture, lit by the
// scene's light. Without a material it is drawn white; without a mesh, not at all.
class MeshRenderer : public Component {
public:
    const Ref<Material>& SharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(Ref<Material> material) {
        sharedMaterial_ = material;
        ownsMaterial_ = false;
    }
    // The renderer's own material: a copy of the shared one made on first use, so that a change
    // to it shows on this surface alone; from then on it is the shared material too. Null when
    // the renderer has no material to copy.
    Material* GetMaterial();

    void OnEnable() override;
    void OnDisable() override;
    // The material of its own goes with it.
    void OnDestroy() override;

private:
    friend struct MeshRendererFields;
    friend class Renderer;

    Ref<Material> sharedMaterial_;
    bool ownsMaterial_ = false;
    PoseTrack pose_;
};

}  // namespace engine
