/*
 * Generates the track meshes of one scene as a tool and writes them to disk as binary glTF.
 * RunMakeTrack loads the project and the scene's JSON, strips the old mesh links, reads the
 * objects, runs Make on each selected maker and passes the result to StoreTrackMesh, which gives
 * the mesh its asset path and writes the file. The scene itself is saved last, once each maker has
 * succeeded, so the links it holds name meshes already on disk. Errors logged on the way are
 * counted by a log sink, and that count decides whether a mesh is stored.
 */
#include "app/tool_make_track.h"

#include <fmt/core.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "app/content_dir.h"
#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/geometry/mesh.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gltf_export.h"
#include "engine/render/model.h"
#include "engine/runtime/engine.h"
#include "game/tools/path_mesh_maker.h"

namespace quillrun {
namespace {

namespace fs = std::filesystem;

// Walks the object and its descendants depth first, a parent before its children. An empty
// `wanted` takes each maker; otherwise the content id or the name has to equal it. A match does
// not end the walk, so two objects of the same name both land in `out`.
void CollectMakers(engine::SceneObject& object, const std::string& wanted,
                   std::vector<PathMeshMaker*>& out) {
    if (auto* maker = object.GetComponent<PathMeshMaker>()) {
        if (wanted.empty() || object.ContentId() == wanted || object.Name() == wanted)
            out.push_back(maker);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        CollectMakers(object.ChildAt(i), wanted, out);
}

// Errors of Make go to the log; the tool reports them as its own.
class ErrorCounter : public engine::LogSink {
public:
    explicit ErrorCounter(std::ostream& errors) : errors_(errors) {}
    void Write(const engine::LogEntry& entry) override {
        // Entries of other levels are dropped, not counted: a warning must not stop a mesh from
        // being stored.
        if (entry.level != engine::LogLevel::Error) return;
        errors_ << entry.contextName << ": " << entry.text << '\n';
        ++count;
    }
    int count = 0;

private:
    std::ostream& errors_;
};

// The links of a track object's mesh filter and collider are made anew: dropped before the scene
// is read, so that a generated mesh that was deleted can be made again.
void ForgetGeneratedMeshes(engine::Json& document, const std::string& wanted) {
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        return;
    for (engine::Json& object : document["objects"]) {
        // Entries of an unexpected shape are passed over without a message; this step only edits
        // what it recognises.
        if (!object.is_object() || !object.contains("components") ||
            !object["components"].is_array())
            continue;
        // A missing or non-string value reads as empty, so an object without an id cannot match a
        // non-empty `wanted` by it.
        const auto text = [&](const char* key) {
            return object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                   : std::string();
        };
        // The same choice CollectMakers makes, on JSON instead of objects. The two must agree: an
        // object that lost its links here but is not made later would be saved without its mesh.
        if (!wanted.empty() && text("id") != wanted && text("name") != wanted) continue;
        engine::Json& components = object["components"];
        // The whole list is searched first, since the maker may stand after the filter or collider
        // in it.
        const bool isTrack =
            std::any_of(components.begin(), components.end(), [](const engine::Json& c) {
                return c.is_object() && c.value("type", "") == "PathMeshMaker";
            });
        if (!isTrack) continue;
        for (engine::Json& component : components) {
            if (!component.is_object()) continue;
            const std::string type = component.value("type", "");
            // Only the link goes; the component keeps its other settings.
            if (type == "MeshFilter" || type == "MeshCollider") component.erase("sharedMesh");
        }
    }
}

}  // namespace

// The refusals come before the first change to the mesh, the asset database or the disk. The
// file's path is returned even then, for the caller to name in its message. A folder that cannot
// be created throws instead of filling `refused`.
std::string StoreTrackMesh(engine::Engine& engine, const fs::path& contentDir,
                           const std::string& scene, const std::string& id, engine::Mesh& mesh,
                           std::string& refused) {
    // A glTF binary file: half the size of the mesh's JSON, and read some sixty times
    // faster (bench/track_mesh_bench).
    const std::string file = "meshes/" + scene + "/" + id + ".glb";
    refused = engine::CheckContentPath(file);
    if (refused.empty() && file.find('#') != std::string::npos)
        refused = "a '#' would end the file's name in the link to it";
    if (!refused.empty()) return file;
    mesh.SetName("Track");
    // For scene "Hills" and id "t1" this is "meshes/Hills/t1.glb#meshes/Track", while the file on
    // disk is "assets/meshes/Hills/t1.glb". The last part repeats the mesh name set above, so the
    // two change together.
    const std::string path = file + "#meshes/Track";
    // A mesh made by an earlier run holds the path: the new one takes its place.
    if (engine::Asset* old = engine.Assets().Find(path); old && old != &mesh)
        engine.Assets().Release(*old);
    engine.Assets().AssignPath(mesh, path);
    const fs::path written = engine::ContentFile(contentDir, "assets/" + file);
    fs::create_directories(written.parent_path());
    engine::Model model;
    model.surfaces.push_back({mesh, -1});
    engine::WriteFileAtomically(written, engine::WriteGlb(model));
    return file;
}

int RunMakeTrack(const fs::path& contentDir, const std::string& sceneName,
                 const std::string& object, std::ostream& out, std::ostream& errors) {
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    engine::Engine engine;
    engine::CapturedLog quiet;
    ErrorCounter failures(errors);
    engine::Log::AddSink(&failures);
    // Declared after `failures` and so destroyed before it, on every way out: the log lets go of
    // the sink while the sink still exists.
    struct Detach {
        ErrorCounter& sink;
        ~Detach() { engine::Log::RemoveSink(&sink); }
    } detach{failures};
    try {
        engine::ApplyProject(engine, engine::LoadProject(contentDir));
        engine::PhysicsWorld::Install(engine);
        // Needs ApplyProject to have run, as the scenes searched are those of the engine's
        // project.
        const engine::SceneEntry* entry = engine.Project().FindScene(sceneName);
        if (!entry) {
            errors << UnknownScene(engine.Project(), sceneName) << '\n';
            return 2;
        }
        // The scene file is rewritten at the end, which a symlink refuses: say so before any
        // mesh is written.
        if (fs::is_symlink(contentDir / entry->file)) {
            errors << entry->file
                   << ": it is a symlink, which make-track will not replace by a file; run it on "
                      "a content folder where the scene is a file of its own\n";
            return 1;
        }
        // The scene is read but never brought to life: tools run no game code.
        engine::Scene scene(engine, entry->name);
        engine::SceneReader reader(engine, entry->file, scene);
        engine::Json document = engine::ReadContentFile(contentDir, entry->file);
        ForgetGeneratedMeshes(document, object);
        const std::vector<engine::SceneObject*> roots = reader.Read(document);

        std::vector<PathMeshMaker*> makers;
        for (engine::SceneObject* root : roots) CollectMakers(*root, object, makers);
        if (makers.empty()) {
            errors << (object.empty() ? fmt::format("{} has no track mesh maker\n", entry->file)
                                      : fmt::format("{} has no track mesh maker on '{}'\n",
                                                    entry->file, object));
            return 1;
        }
        for (PathMeshMaker* maker : makers) {
            maker->Make();
            engine::Mesh* mesh = maker->GetComponent<engine::MeshFilter>()->SharedMesh().Get();
            // The count runs from when the sink was added, so an error logged while loading stops
            // the run here as well. Leaving now keeps the scene file as it was, though meshes of
            // earlier makers are already written.
            if (!mesh || failures.count > 0) return 1;
            // An object without a content id lends its name to the file instead.
            const std::string id = maker->Owner().ContentId().empty() ? maker->Owner().Name()
                                                                      : maker->Owner().ContentId();
            std::string refused;
            const std::string file =
                StoreTrackMesh(engine, contentDir, entry->name, id, *mesh, refused);
            if (!refused.empty()) {
                errors << file << ": " << refused << '\n';
                return 1;
            }
            // The triangle list holds three indices per triangle: 36 entries are reported as 12
            // triangles.
            out << fmt::format("{}: {} vertices, {} triangles -> assets/{}\n",
                               maker->Owner().Name(), mesh->VertexCount(),
                               mesh->Triangles().size() / 3, file);
        }
        engine::WriteFileAtomically(engine::ContentFile(contentDir, entry->file),
                                    engine::FormatContent(engine::SaveScene(scene)));
        out << "saved " << entry->file << '\n';
        out << WroteInto(contentDir) << '\n';
        // The objects go only after the save, which still reads them.
        for (engine::SceneObject* root : roots) engine.GetLifecycle().DestroyNow(*root);
        return 0;
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
}

}  // namespace quillrun
