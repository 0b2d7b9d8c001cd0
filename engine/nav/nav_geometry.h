#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/layer_mask.h"
#include "engine/math/vector3.h"

namespace engine {

class Scene;
class SceneObject;

// What a navigation mesh is built from. Defaults suit a character of human size in metres.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  // how far from walls and obstacles the mesh keeps
    float agentHeight = 2.0f;  // the headroom a walkable place needs
    float agentClimb = 0.4f;   // the highest step walked up
    float agentSlope = 45.0f;  // the steepest walkable slope, degrees
    float cellSize = 0.2f;     // the horizontal resolution of the voxels
    float cellHeight = 0.1f;   // and the vertical one
};

// World-space triangles of the walkable geometry of a level, as the mesh builder takes them:
// three floats a vertex, three vertex indices a triangle, front faces as the engine's meshes have
// them (so that upward triangles are the walkable ones).
struct NavGeometry {
    std::vector<float> vertices;
    std::vector<int> triangles;

    bool Empty() const { return triangles.empty(); }
    std::size_t TriangleCount() const { return triangles.size() / 3; }
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
};

// The solid (non-trigger) box and mesh colliders of the scene on the given layers, on objects
// active in the hierarchy by their flags; read from the authored state, so it works as well on
// a scene that is still being loaded as on a live one.
void CollectNavGeometry(const Scene& scene, LayerMask layers, NavGeometry& out);

// Identifies a build: the geometry and the settings it was built with. A baked mesh whose
// checksum differs from the level's is stale.
std::uint64_t NavSourceChecksum(const NavGeometry& geometry, const NavMeshBuildSettings& settings);

}  // namespace engine
