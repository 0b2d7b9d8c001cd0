#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace quillrun {

// Builds the navigation mesh of each navigation surface of a scene of the project from the
// scene's geometry and writes it to the file the surface names (navMeshData), or, when it names
// none, to "assets/navigation/<scene>.navmesh", which it then names in the scene. Says what it
// wrote and into which folder. Returns the exit code: 0, 1 when the content refuses or the mesh
// cannot be built, 2 for a scene the project lacks.
int RunBakeNavMesh(const std::filesystem::path& contentDir, const std::string& sceneName,
                   std::ostream& out, std::ostream& errors);

}  // namespace quillrun
