/*
 * Bakes the navigation meshes of one scene and records where they went. The scene file is read
 * once and used as two copies: one, with its baked references removed, becomes live objects whose
 * surfaces do the baking, while the other keeps the authored text and gains file names where there
 * were none. Surfaces and JSON entries are gathered by two separate walks and paired by index, so
 * both walks must give the same order. Mesh files are written inside the loop, one per surface;
 * the scene file is written after it, and only if a name was added.
 */
#include "app/tool_bake_navmesh.h"

#include <fmt/core.h>

#include <ostream>
#include <vector>

#include "app/content_dir.h"
#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/runtime/engine.h"

namespace quillrun {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSurfaceType = "NavMeshSurface";

// The surfaces' components in the scene file, in file order.
std::vector<engine::Json*> SurfaceEntries(engine::Json& document) {
    // The pointers lead into the document's own arrays, so they hold only while the document lives
    // and no object or component is added or removed. Changing a component's fields, as both uses
    // below do, moves none of them. A document without an objects array gives an empty list.
    std::vector<engine::Json*> found;
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        return found;
    for (engine::Json& object : document["objects"]) {
        if (!object.is_object() || !object.contains("components") ||
            !object["components"].is_array())
            continue;
        for (engine::Json& component : object["components"]) {
            if (component.is_object() && component.value("type", "") == kSurfaceType)
                found.push_back(&component);
        }
    }
    return found;
}

// Takes an object's own surfaces, then those of its children in order. The result is indexed side
// by side with SurfaceEntries, so another order here would put one surface's file name on
// another's entry.
void CollectSurfaces(engine::SceneObject& object, std::vector<engine::NavMeshSurface*>& out) {
    std::vector<engine::NavMeshSurface*> own;
    object.GetComponents(own);
    out.insert(out.end(), own.begin(), own.end());
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectSurfaces(object.ChildAt(i), out);
}

}  // namespace

int RunBakeNavMesh(const fs::path& contentDir, const std::string& sceneName, std::ostream& out,
                   std::ostream& errors) {
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    engine::Engine engine;
    engine::CapturedLog quiet;
    try {
        engine::ApplyProject(engine, engine::LoadProject(contentDir));
        const engine::SceneEntry* entry = engine.Project().FindScene(sceneName);
        if (!entry) {
            errors << UnknownScene(engine.Project(), sceneName) << '\n';
            return 2;
        }
        const engine::Json authored = engine::ReadContentFile(contentDir, entry->file);
        // The baked files are what is being made: the scene is read without them, so that a
        // stale or broken one stands in the way of nothing.
        engine::Json document = authored;
        for (engine::Json* surface : SurfaceEntries(document)) {
            surface->erase("navMeshData");
            surface->erase("buildAtLoad");
        }
        // The scene is read but never brought to life: tools run no game code.
        engine::Scene scene(engine, entry->name);
        engine::SceneReader reader(engine, entry->file, scene);
        const std::vector<engine::SceneObject*> roots = reader.Read(document);
        std::vector<engine::NavMeshSurface*> surfaces;
        for (engine::SceneObject* root : roots) CollectSurfaces(*root, surfaces);
        if (surfaces.empty()) {
            errors << entry->file << " has no navigation surface (" << kSurfaceType << ")\n";
            return 1;
        }

        // Starts from the authored text and not from the stripped document, so that a surface's
        // existing file name is found again and buildAtLoad is still there when the scene is
        // saved.
        engine::Json rewritten = authored;
        const std::vector<engine::Json*> entries = SurfaceEntries(rewritten);
        bool named = false;
        for (std::size_t i = 0; i < surfaces.size(); ++i) {
            engine::Json& component = *entries[i];
            std::string path = component.value("navMeshData", "");
            // The first surface gets the bare scene name and later ones add their index: in a
            // scene called harbor, surface 0 becomes navigation/harbor and surface 1
            // navigation/harbor-1, each followed by the extension. The index counts surfaces that
            // already have a name too.
            if (path.empty()) {
                const std::string suffix = i == 0 ? std::string() : fmt::format("-{}", i);
                path = fmt::format("navigation/{}{}{}", entry->name, suffix,
                                   engine::kNavMeshFileExtension);
                component["navMeshData"] = path;
                named = true;
            }
            // Names made above pass through this check as well, since the scene's name is part of
            // them.
            if (const std::string refused = engine::CheckContentPath(path); !refused.empty()) {
                errors << path << ": " << refused << '\n';
                return 1;
            }
            if (!path.ends_with(engine::kNavMeshFileExtension)) {
                errors << entry->file << ": navMeshData '" << path << "' does not end in "
                       << engine::kNavMeshFileExtension << '\n';
                return 1;
            }
            engine::NavMeshData baked;
            // Caught here and not by the outer handler, so that the message can say which object's
            // surface failed.
            try {
                surfaces[i]->Bake(baked);
            } catch (const std::exception& failed) {
                errors << surfaces[i]->Owner().Name() << ": " << failed.what() << '\n';
                return 1;
            }
            const fs::path file = engine::ContentFile(contentDir, "assets/" + path);
            fs::create_directories(file.parent_path());
            engine::WriteFileAtomically(
                file, engine::EncodeNavMeshFile(baked.sourceChecksum, baked.tile));
            out << fmt::format("{}: {} bytes -> assets/{}\n", surfaces[i]->Owner().Name(),
                               baked.tile.size(), path);
        }
        // When every surface already named its file, the scene text has not changed and its file
        // is left alone.
        if (named) {
            engine::WriteFileAtomically(engine::ContentFile(contentDir, entry->file),
                                        engine::FormatContent(rewritten));
            out << "saved " << entry->file << '\n';
        }
        out << WroteInto(contentDir) << '\n';
        for (engine::SceneObject* root : roots) engine.GetLifecycle().DestroyNow(*root);
        return 0;
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
}

}  // namespace quillrun
