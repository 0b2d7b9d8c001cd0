/*
 * Builds a see-through double of a runner in another engine's scene and keeps it in step. The
 * constructor walks the runner's objects once, creates a matching object for each branch that
 * draws something and remembers the pairs in parts_. Follow then copies poses over those pairs and
 * is to be called after each step of the runner's engine. Assets are passed between the engines by
 * path only, so no mesh or material is shared by both.
 */
#include "app/ghost_look.h"

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace quillrun {
namespace {

// A mesh made in code has no path to find it by in the other engine, so only meshes loaded from
// content are copied.
const engine::Mesh* DrawnMesh(const engine::SceneObject& object) {
    const auto* filter = object.GetComponent<engine::MeshFilter>();
    if (!filter || !object.GetComponent<engine::MeshRenderer>()) return nullptr;
    const engine::Mesh* mesh = filter->SharedMesh().Get();
    // Both a filter and a renderer are needed, and the mesh must have a path to load it by.
    return mesh && !mesh->Path().empty() ? mesh : nullptr;
}

// Looks through the whole branch, so an object with no mesh of its own is still copied when a
// descendant needs it as a parent for its pose.
bool DrawsSomething(const engine::SceneObject& object) {
    if (DrawnMesh(object)) return true;
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        if (DrawsSomething(object.ChildAt(i))) return true;
    return false;
}

template <class T>
T& LoadAs(engine::AssetDatabase& assets, const std::string& path) {
    // The path comes from the runner's engine; should this engine hold another kind of asset
    // there, the cast fails and the copy stops with an error instead of drawing the wrong thing.
    if (auto* loaded = dynamic_cast<T*>(&assets.Load(path))) return *loaded;
    throw engine::ContentError(path, "", "the ghost's part is not of the kind it was");
}

void CopyLocalPose(const engine::Transform& from, engine::Transform& to) {
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
}

// Gives `renderer` a material of its own like `source`, tinted see-through.
void PaintSeeThrough(const engine::Material* source, engine::MeshRenderer& renderer,
                     engine::AssetDatabase& assets) {
    engine::Material* own = nullptr;
    // The shared material is set first and GetMaterial then makes the renderer's own; tinting the
    // shared one would recolour everything else in this engine that uses it.
    if (source && !source->Path().empty()) {
        renderer.SetSharedMaterial(&LoadAs<engine::Material>(assets, source->Path()));
        own = renderer.GetMaterial();  // a copy of its own, gone with the renderer
    } else {
        // A material made in code (a colour changed at run time) is copied by its colours.
        own = &assets.Create<engine::Material>("Ghost");
        if (source) own->colors = source->colors;
        renderer.SetSharedMaterial(own);
    }
    // A material without a base colour is tinted as if it were white.
    const engine::Color base = own->HasColor(engine::Material::kBaseColor)
                                   ? own->GetColor(engine::Material::kBaseColor)
                                   : engine::Color::White();
    own->SetColor(engine::Material::kBaseColor, GhostLook::Tinted(base));
}

}  // namespace

engine::Color GhostLook::Tinted(engine::Color color) {
    // White becomes (0.65, 0.895, 1): 70% of the way to the tint. The alpha is multiplied rather
    // than blended, so an opaque part gets 0.45 and a half transparent one 0.225.
    engine::Color tinted = engine::Color::Lerp(color, kTint, kTintAmount);
    tinted.a = color.a * kTint.a;
    return tinted;
}

GhostLook::GhostLook(engine::SceneObject& ghost, engine::SceneObject& runner,
                     engine::AssetDatabase& assets)
    : runner_(&runner), ghost_(&ghost) {
    Copy(runner, ghost, assets);
    Follow();
}

void GhostLook::Copy(engine::SceneObject& from, engine::SceneObject& to,
                     engine::AssetDatabase& assets) {
    if (const engine::Mesh* mesh = DrawnMesh(from)) {
        to.AddComponent<engine::MeshFilter>().SetSharedMesh(
            &LoadAs<engine::Mesh>(assets, mesh->Path()));
        // DrawnMesh has already checked that `from` has a renderer, so the pointer is not null
        // here.
        PaintSeeThrough(from.GetComponent<engine::MeshRenderer>()->SharedMaterial().Get(),
                        to.AddComponent<engine::MeshRenderer>(), assets);
    }
    for (std::size_t i = 0; i < from.ChildCount(); ++i) {
        engine::SceneObject& child = from.ChildAt(i);
        if (!DrawsSomething(child)) continue;
        engine::SceneObject& copy = to.GetScene().CreateObject(child.Name(), &to.GetTransform());
        // Recorded before the recursion, which gives the parents-first order. The root is not in
        // the list, as Follow places it by world position.
        parts_.push_back({&child, &copy});
        Copy(child, copy, assets);
    }
}

void GhostLook::Follow() {
    const engine::SceneObject* runner = runner_.Get();
    engine::SceneObject* ghost = ghost_.Get();
    // The references go null when their objects are destroyed; the ghost then stays where it was.
    if (!runner || !ghost) return;
    ghost->GetTransform().SetPosition(runner->GetTransform().Position());
    ghost->GetTransform().SetRotation(runner->GetTransform().Rotation());
    for (const Part& part : parts_) {
        const engine::SceneObject* from = part.from.Get();
        engine::SceneObject* to = part.to.Get();
        if (!from || !to) continue;
        CopyLocalPose(from->GetTransform(), to->GetTransform());
        // Parts that the runner shows or hides during the race are switched along, but only on a
        // change.
        if (to->ActiveSelf() != from->ActiveSelf()) to->SetActive(from->ActiveSelf());
    }
}

}  // namespace quillrun
