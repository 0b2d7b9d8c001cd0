/*
 * Turns world-space triangles into a single Detour tile. The input is checked first, then the
 * settings are converted to voxel units, and the Recast steps run in a fixed order, each working
 * on what the one before it left. A step that reports failure throws with its name, and the
 * intermediate results are freed by their smart pointers on the way out. The finished polygons are
 * then given Detour's flags and areas and packed into a byte vector.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/core.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace engine {
namespace {

// The free function is part of the type, so the deleter holds no state. A unique_ptr does not call
// its deleter for null, so a failed allocation needs no special case.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using Compact =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using Detail = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Walkable polygons carry this flag: the default query filter passes none without one.
constexpr unsigned short kWalkableFlag = 1;
// The most voxel columns one mesh is built from (2048 by 2048, the built-in race takes a quarter
// of that): beyond it a level's size or a small cell would take memory and time out of all
// proportion.
constexpr double kMaxColumns = 2048.0 * 2048.0;
// The largest agent measure, in world units, and the cell sizes the settings may have.
constexpr float kMaxAgentMeasure = 100;

// Why the geometry and settings cannot be built from, or nothing.
void CheckInput(const NavGeometry& geometry, const NavMeshBuildSettings& s) {
    const auto within = [](float value, float least, float most) {
        return std::isfinite(value) && value >= least && value <= most;
    };
    // The lower limit also keeps the divisions by cell size and height in ConfigFor away from
    // zero.
    if (!within(s.cellSize, 0.01f, 10) || !within(s.cellHeight, 0.01f, 10))
        throw std::runtime_error("the cell size and height must be from 0.01 to 10");
    if (!within(s.agentRadius, 0, kMaxAgentMeasure) ||
        !within(s.agentHeight, 0, kMaxAgentMeasure) || !within(s.agentClimb, 0, kMaxAgentMeasure) ||
        !within(s.agentSlope, 0, 90))
        throw std::runtime_error(
            "the agent's radius, height and climb must be from 0 to 100, its slope 0 to 90");
    for (float value : geometry.vertices) {
        if (!std::isfinite(value))
            throw std::runtime_error("the walkable geometry has a point that is not a number");
    }
    // Recast looks vertices up by these indices without checking them. Nine floats make three
    // vertices, so 0 to 2 are accepted.
    for (int index : geometry.triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= geometry.vertices.size() / 3)
            throw std::runtime_error("the walkable geometry has a triangle past its points");
    }
}

// The step is worded as a clause, since it ends the message of the exception.
void Check(bool ok, const char* step) {
    if (!ok) throw std::runtime_error(fmt::format("the navigation mesh build failed: {}", step));
}

rcConfig ConfigFor(const NavGeometry& geometry, const NavMeshBuildSettings& s) {
    rcConfig config{};
    config.cs = s.cellSize;
    config.ch = s.cellHeight;
    config.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never more able than
    // the real one. With the default settings the height is 20 cells, the climb 4, and the radius
    // 2.5 cells becomes 3, which keeps 0.6 units from walls.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    config.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Twelve world units in cells: 60 at a cell size of 0.2.
    config.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    config.maxSimplificationError = 1.3f;
    // Both areas are counted in cells, so their world size follows the cell size: at 0.2, 64 cells
    // are 2.56 square units and 400 are 16. Isolated regions under the first are dropped, and
    // regions under the second are merged into neighbours where possible.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = 6 * s.cellSize;
    config.detailSampleMaxError = s.cellHeight;
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    rcCalcBounds(geometry.vertices.data(), vertexCount, config.bmin, config.bmax);
    // Counted in double before rcCalcGridSize converts to int, which a huge level could overflow.
    // At a cell size of 0.2, 300 by 300 units make about 2.25 million columns and pass; 500 by 500
    // make about 6.26 million and are refused.
    const double columns = (double(config.bmax[0]) - config.bmin[0]) / config.cs + 1;
    const double rows = (double(config.bmax[2]) - config.bmin[2]) / config.cs + 1;
    if (!(columns * rows <= kMaxColumns))
        throw std::runtime_error(fmt::format(
            "the level is too large for the cell size {}: {:.0f} by {:.0f} cells, at most {:.0f} "
            "in all (a larger cellSize makes fewer)",
            config.cs, columns, rows, kMaxColumns));
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    return config;
}

}  // namespace

std::vector<unsigned char> BuildNavMeshData(const NavGeometry& geometry,
                                            const NavMeshBuildSettings& settings) {
    // Once this and CheckInput have passed, there is at least one vertex, which rcCalcBounds reads
    // without asking.
    if (geometry.Empty())
        throw std::runtime_error("there is no walkable geometry on the surface's layers");
    CheckInput(geometry, settings);
    // False turns off Recast's logging and timers.
    rcContext context(false);
    rcConfig config = ConfigFor(geometry, settings);
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.TriangleCount());

    Heightfield solid(rcAllocHeightfield());
    Check(solid && rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin,
                                       config.bmax, config.cs, config.ch),
          "the voxel grid could not be made");
    // Triangles start as unwalkable and the marking changes those that are not too steep. The
    // steep ones are still rasterised, so they stand as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, geometry.vertices.data(),
                            vertexCount, geometry.triangles.data(), triangleCount, areas.data());
    Check(rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount,
                               geometry.triangles.data(), areas.data(), triangleCount, *solid,
                               config.walkableClimb),
          "the triangles could not be rasterised");
    // This filter can make spans walkable, while the next two take walkability away. Run after
    // them, it could bring back a ledge already ruled out.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    Compact compact(rcAllocCompactHeightfield());
    Check(compact && rcBuildCompactHeightfield(&context, config.walkableHeight,
                                               config.walkableClimb, *solid, *compact),
          "the walkable spans could not be gathered");
    // The compact field holds what the later steps need, so the voxels are released early to lower
    // the peak memory.
    solid.reset();
    // Shrinking the walkable area by the radius lets the agent's centre be treated as a point on
    // the mesh. It comes before the regions are built, as they grow over what is left.
    Check(rcErodeWalkableArea(&context, config.walkableRadius, *compact),
          "the agent radius could not be kept from the walls");
    // The region step reads these distances, so they must be there first. Its border size is 0
    // because there is one tile and no neighbour to overlap.
    Check(rcBuildDistanceField(&context, *compact), "the distance field could not be built");
    Check(rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea),
          "the regions could not be built");

    Contours contours(rcAllocContourSet());
    Check(contours && rcBuildContours(&context, *compact, config.maxSimplificationError,
                                      config.maxEdgeLen, *contours),
          "the contours could not be traced");
    PolyMesh mesh(rcAllocPolyMesh());
    Check(mesh && rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *mesh),
          "the polygons could not be built");
    // Polygons follow the ground only roughly; the detail samples heights from the compact field,
    // which therefore has to live until here.
    Detail detail(rcAllocPolyMeshDetail());
    Check(detail && rcBuildPolyMeshDetail(&context, *mesh, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail),
          "the height detail could not be built");
    if (mesh->npolys == 0)
        throw std::runtime_error("no walkable place is big enough for the agent");
    // Polygons hold 16-bit vertex indices, and 0xffff marks an unused slot.
    if (mesh->nverts >= 0xffff)
        throw std::runtime_error("the navigation mesh has too many vertices for one tile");
    for (int i = 0; i < mesh->npolys; ++i) {
        // The flag is taken from the area before the next line overwrites it. Area 0 means
        // unwalkable to Recast but is an ordinary area type to Detour, so from here on the flag
        // alone tells whether a polygon can be walked.
        mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
        if (mesh->areas[i] == RC_WALKABLE_AREA) mesh->areas[i] = 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour wants these three in world units, so they come from the settings and not from the
    // voxel counts in config.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    // The vertices are stored as whole cells counted from bmin, so Detour needs this origin and
    // the two cell sizes below to place them in the world.
    for (int i = 0; i < 3; ++i) {
        params.bmin[i] = mesh->bmin[i];
        params.bmax[i] = mesh->bmax[i];
    }
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    Check(dtCreateNavMeshData(&params, &data, &size), "the Detour tile could not be packed");
    // Detour allocated the tile, so dtFree has to release it. The copy leaves the caller with an
    // ordinary vector.
    std::vector<unsigned char> packed(data, data + size);
    dtFree(data);
    return packed;
}

}  // namespace engine
