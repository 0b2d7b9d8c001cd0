#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace engine {
class Engine;
class Mesh;
}  // namespace engine

namespace quillrun {

// Stores a track mesh made for the object `id` of `scene` as "assets/meshes/<scene>/<id>.glb",
// linked as "asset:meshes/<scene>/<id>.glb#meshes/Track", and returns that file's content path;
// `refused` says why it could not be (and nothing was written), else it is empty.
std::string StoreTrackMesh(engine::Engine& engine, const std::filesystem::path& contentDir,
                           const std::string& scene, const std::string& id, engine::Mesh& mesh,
                           std::string& refused);

// Runs Make on the track mesh makers of a scene of the project (all of them, or the object with
// the given id or name), stores each mesh as the glTF binary file
// assets/meshes/<scene>/<object id>.glb (linked as "asset:meshes/<scene>/<id>.glb#meshes/Track")
// and saves the scene with its mesh filters and colliders linking to it, then names the folder it
// wrote into. Returns the exit code: 0, 1 when the content refuses, 2 for a scene the project
// lacks.
int RunMakeTrack(const std::filesystem::path& contentDir, const std::string& sceneName,
                 const std::string& object, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
