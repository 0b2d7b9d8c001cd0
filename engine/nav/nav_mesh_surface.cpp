/*
 * Supplies the navigation tile of one scene, either copied from a baked file or built from the
 * scene's colliders. While a scene is read, ContentRead compares the file's checksum with that of
 * the present geometry and settings, and then fails the load or only warns. The first Tile() call
 * goes through Resolve, which takes up that verdict, or makes the check itself if none was made,
 * and keeps the result in tile_. OnEnable and OnDisable enter the surface in the NavigationWorld
 * and take it out again.
 */
#include "engine/nav/nav_mesh_surface.h"

#include <fmt/core.h>

#include "engine/content/asset_database.h"
#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/navigation_world.h"

namespace engine {

NavMeshBuildSettings NavMeshSurface::Settings() const {
    // The values are matched by position, so their order must follow that of NavMeshBuildSettings.
    return {agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight};
}

void NavMeshSurface::CollectGeometry(NavGeometry& out) const {
    CollectNavGeometry(Owner().GetScene(), layers, out);
}

void NavMeshSurface::Bake(NavMeshData& out) const {
    NavGeometry geometry;
    CollectGeometry(geometry);
    // Tile and checksum come from the same collected geometry, so the checksum describes exactly
    // what the tile was built from.
    out.tile = BuildNavMeshData(geometry, Settings());
    out.sourceChecksum = NavSourceChecksum(geometry, Settings());
}

std::string NavMeshSurface::RefusalOfBaked(std::uint64_t checksum) {
    checked_ = true;
    // Cleared first, so that every refusal below leaves no baked mesh behind for Resolve to pick
    // up.
    baked_ = nullptr;
    if (navMeshData.empty()) return {};
    auto* assets = GetEngine().Services().Get<AssetDatabase>();
    if (!assets) return "there is no asset database to load " + navMeshData + " from";
    NavMeshData* data = nullptr;
    try {
        // The cast gives null for an asset of another type, which is refused below. Only a
        // ContentError becomes a refusal text; other exceptions pass through to the caller.
        data = dynamic_cast<NavMeshData*>(&assets->Load(navMeshData));
    } catch (const ContentError& refused) {
        return refused.what();
    }
    if (!data)
        return fmt::format("assets/{} is not a navigation file (they end in {})", navMeshData,
                           kNavMeshFileExtension);
    if (data->sourceChecksum != checksum) {
        return fmt::format(
            "assets/{} is stale: it was baked from other geometry or settings than the scene "
            "'{}' has now (bake it again with quillrun tool bake-navmesh {})",
            navMeshData, Owner().GetScene().Name(), Owner().GetScene().Name());
    }
    baked_ = data;
    return {};
}

void NavMeshSurface::ContentRead(ContentReader& reader) {
    NavGeometry geometry;
    CollectGeometry(geometry);
    const std::string refused = RefusalOfBaked(NavSourceChecksum(geometry, Settings()));
    if (refused.empty()) {
        // An empty refusal means either that the baked mesh fits or that none is named. The second
        // is acceptable only when the mesh may be built.
        if (!navMeshData.empty() || buildAtLoad) return;
        auto at = reader.At("navMeshData");
        reader.Fail("no baked navigation mesh is named, and buildAtLoad is false");
    }
    auto at = reader.At("navMeshData");
    if (!buildAtLoad)
        reader.Fail(refused + "; buildAtLoad is false, so the scene does not load without it");
    Log::Warning(fmt::format("{}: {}: {}; the navigation mesh is built at load instead",
                             reader.File(), reader.JsonPath(), refused),
                 this);
}

void NavMeshSurface::Resolve(bool warn) {
    NavGeometry geometry;
    CollectGeometry(geometry);
    const std::uint64_t checksum = NavSourceChecksum(geometry, Settings());
    // After ContentRead the verdict is already in baked_, so the file is neither loaded nor
    // refused a second time.
    if (!checked_) {
        const std::string refused = RefusalOfBaked(checksum);
        if (!refused.empty() && warn) {
            if (!buildAtLoad) {
                Log::Error(refused + "; buildAtLoad is false, so there is no navigation mesh",
                           this);
                // Marked as built with an empty tile, so that later Tile() calls return it without
                // repeating the error.
                built_ = true;
                return;
            }
            Log::Warning(refused + "; the navigation mesh is built instead", this);
        }
    }
    if (NavMeshData* data = baked_.Get()) {
        tile_ = data->tile;
        usesBaked_ = true;
    } else {
        try {
            tile_ = BuildNavMeshData(geometry, Settings());
        } catch (const std::exception& failed) {
            // A failed build leaves tile_ empty. It still counts as built, so it is not tried
            // again on each call.
            Log::Error(failed.what(), this);
        }
    }
    built_ = true;
}

const std::vector<unsigned char>& NavMeshSurface::Tile() {
    if (!built_) Resolve(true);
    return tile_;
}

void NavMeshSurface::OnEnable() {
    NavigationWorld::Install(GetEngine()).Add(*this);
}

void NavMeshSurface::OnDisable() {
    // Looks the module up rather than installing it, so that disabling a surface does not create a
    // world just to leave it.
    if (auto* world = GetEngine().FindModule<NavigationWorld>()) world->Remove(*this);
}

ENGINE_REGISTER_TYPE(NavMeshSurface, "NavMeshSurface") {
    type.Field("layers", &NavMeshSurface::layers)
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .With(Range::Above(0, 100))
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .With(Range::Above(0, 100))
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .With(Range::From(0, 100))
        .Field("agentSlope", &NavMeshSurface::agentSlope)
        .With(Range::From(0, 90))
        .Field("cellSize", &NavMeshSurface::cellSize)
        .With(Range::From(0.01, 10))
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .With(Range::From(0.01, 10))
        .Field("navMeshData", &NavMeshSurface::navMeshData)
        .Field("buildAtLoad", &NavMeshSurface::buildAtLoad);
}

ENGINE_REGISTER_TYPE(NavMeshData, "NavMeshData") {}

}  // namespace engine
