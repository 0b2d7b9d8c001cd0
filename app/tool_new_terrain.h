#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "engine/math/vector3.h"

namespace quillrun {

// Writes a flat terrain data file, "assets/<path>.terrain", of the given resolution and size into
// the content folder, for a scene's Terrain and TerrainCollider to link to and its tools to
// paint. An existing file is left alone: painting is lost otherwise. Returns the exit code: 0,
// 1 when it cannot be written, 2 for a bad path, resolution or size.
int RunNewTerrain(const std::filesystem::path& contentDir, const std::string& path, int resolution,
                  engine::Vector3 size, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
