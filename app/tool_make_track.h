#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace quillrun {

// Runs Make on the track mesh makers of a scene of the project (all of them, or the object with
// the given id or name), stores each mesh as the glTF binary file
// assets/meshes/<scene>/<object id>.glb (linked as "asset:meshes/<scene>/<id>.glb#meshes/Track")
// and saves the scene with its mesh filters and colliders linking to it, then names the folder it
// wrote into. Returns the exit code: 0, 1 when the content refuses, 2 for a scene the project
// lacks.
int RunMakeTrack(const std::filesystem::path& contentDir, const std::string& sceneName,
                 const std::string& object, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
