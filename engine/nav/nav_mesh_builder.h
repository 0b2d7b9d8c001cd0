#pragma once

#include <vector>

#include "engine/nav/nav_geometry.h"

namespace engine {

// Builds the navigation mesh of a level's walkable geometry with Recast (voxels, walkable spans,
// regions, contours, polygons and their detail) and packs it as one Detour tile. Throws
// std::runtime_error saying why when there is nothing to build on or a step fails.
std::vector<unsigned char> BuildNavMeshData(const NavGeometry& geometry,
                                            const NavMeshBuildSettings& settings);

}  // namespace engine
