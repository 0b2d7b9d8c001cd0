#pragma once

#include <string>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/layer_mask.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_data.h"

namespace engine {

// The navigation mesh of its scene: built from the solid box and mesh colliders on `layers`, for
// agents of the size and reach authored here. A mesh baked beforehand (`navMeshData`, written by
// `quillrun tool bake-navmesh`) is used when it was baked from the scene's geometry and settings
// as they are; one that is missing, stale, truncated or corrupt is refused with a message, and
// the mesh is then built when the scene loads, or, with `buildAtLoad` off, the scene does not
// load at all. Its engine's NavigationWorld moves the agents on it.
class NavMeshSurface : public Component, public ContentReadHandler {
public:
    // Authored.
    LayerMask layers;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    std::string navMeshData;  // the baked mesh's asset path ("navigation/yard.navmesh")
    bool buildAtLoad = true;

    NavMeshBuildSettings Settings() const;
    void CollectGeometry(NavGeometry& out) const;
    // Builds the mesh from the scene as it is now, with its checksum.
    void Bake(NavMeshData& out) const;
    // The Detour tile agents walk: the baked one when it is the scene's own, else built now
    // (once; later calls return the same).
    const std::vector<unsigned char>& Tile();
    // Whether the tile came from the baked file.
    bool UsesBakedMesh() const { return usesBaked_; }

    void ContentRead(ContentReader& reader) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Why the baked mesh cannot serve for geometry of this checksum, or empty when it can.
    std::string RefusalOfBaked(std::uint64_t checksum);
    void Resolve(bool warn);

    bool checked_ = false;    // the baked mesh has been looked at
    bool usesBaked_ = false;  // and found to be the scene's own
    bool built_ = false;
    Ref<NavMeshData> baked_;
    std::vector<unsigned char> tile_;
};

}  // namespace engine
