/*
 * Enters enabled mesh renderers with the engine's renderer, and gives a surface its own material
 * on demand by cloning the shared one. The ownership flag decides whether that material is
 * destroyed with the component.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/render/renderer.h"

namespace engine {

Material* MeshRenderer::GetMaterial() {
    Material* shared = sharedMaterial_.Get();
    if (!shared || ownsMaterial_) return shared;
    auto* assets = GetEngine().Services().Get<AssetDatabase>();
    // Without an asset database nothing can be cloned, so the caller gets the shared material
    // itself.
    if (!assets) return shared;
    Material& own = assets->Clone(*shared);
    // Assigned directly, because SetSharedMaterial would clear the ownership flag.
    sharedMaterial_ = own;
    ownsMaterial_ = true;
    return &own;
}

void MeshRenderer::OnEnable() {
    Renderer::Of(GetEngine()).Add(*this);
}

void MeshRenderer::OnDisable() {
    Renderer::Of(GetEngine()).Remove(*this);
}

void MeshRenderer::OnDestroy() {
    if (Material* own = ownsMaterial_ ? sharedMaterial_.Get() : nullptr) Destroy(*own);
}

struct MeshRendererFields {
    static void Describe(TypeBuilder<MeshRenderer>& type) {
        type.Field("sharedMaterial", &MeshRenderer::sharedMaterial_);
    }
};

ENGINE_REGISTER_TYPE(MeshRenderer, "MeshRenderer") {
    // Drawn in the editor's view of a level too.
    MeshRendererFields::Describe(type);
    type.RunsInEditMode();
}

}  // namespace engine
