// Painting a terrain from a track: the designer's Paint over a 513 x 513 height map around a
// winding track of about 600 m, and the painting step alone with the path's indexed closest-point
// query against a scan over every segment of the same path, on the same grid.
// Goal: the indexed paint well ahead of the scan (the scan measures every segment for each of
// the 263,169 samples).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/path_creator.h"
#include "engine/terrain/terrain.h"
#include "game/tools/terrain_tools.h"

namespace {

using engine::Vector3;

constexpr int kResolution = 513;

// A level with a terrain 400 m a side and a track winding across it, about 600 m long.
struct Level {
    engine::EngineSettings Editing() {
        engine::EngineSettings settings;
        settings.editMode = true;
        return settings;
    }
    engine::Engine engine{Editing()};
    engine::Scene& scene = engine.Scenes().CreateScene("Level");
    engine::TerrainData& data =
        engine.Assets().Create<engine::TerrainData>("Ground", kResolution, Vector3{400, 20, 400});
    TerrainHeightMapModifier* modifier = nullptr;
    engine::Terrain* terrain = nullptr;

    Level() {
        engine::SceneObject& ground = scene.CreateObject("Ground");
        ground.GetTransform().SetPosition({-200, -10, -200});
        terrain = &ground.AddComponent<engine::Terrain>();
        terrain->terrainData = &data;
        std::vector<Vector3> anchors;
        for (int i = 0; i <= 12; ++i) {
            const float a = static_cast<float>(i) / 12.0f;
            anchors.push_back({150 * std::sin(a * 6.0f), 2 * std::sin(a * 9.0f), -160 + 320 * a});
        }
        engine::SceneObject& track = scene.CreateObject("Track");
        track.AddComponent<engine::PathCreator>().SetBezierPath(
            engine::BezierPath::ThroughAnchors(anchors));
        modifier = &track.AddComponent<TerrainHeightMapModifier>();
        modifier->terrain = terrain;
        modifier->fallOff = engine::AnimationCurve::Linear(0, 0, 1, 1);
    }

    TerrainHeightMapModifier::PaintInput Input() const {
        TerrainHeightMapModifier::PaintInput input;
        input.path = &modifier->GetComponent<engine::PathCreator>()->Path();
        input.resolution = kResolution;
        input.size = data.Size();
        input.groundHeight = -10;
        input.terrainSpace = &terrain->GetTransform();
        return input;
    }
};

void BM_Paint(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.modifier->Paint();
        benchmark::DoNotOptimize(level.data.Heights().data());
    }
    state.counters["track_m"] =
        level.modifier->GetComponent<engine::PathCreator>()->Path().Length();
    state.counters["path_segments"] =
        level.modifier->GetComponent<engine::PathCreator>()->Path().NumSegments();
}
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond);

void PaintWith(benchmark::State& state, TerrainHeightMapModifier::ClosestPoint closest) {
    Level level;
    const TerrainHeightMapModifier::PaintInput input = level.Input();
    for (auto _ : state) {
        std::vector<float> grid = level.modifier->PaintHeights(input, closest, nullptr);
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["samples"] = kResolution * kResolution;
}

void BM_PaintHeightsIndexed(benchmark::State& state) {
    PaintWith(state, &engine::VertexPath::GetClosestPointOnPath);
}
BENCHMARK(BM_PaintHeightsIndexed)->Unit(benchmark::kMillisecond);

void BM_PaintHeightsByScan(benchmark::State& state) {
    PaintWith(state, &engine::VertexPath::GetClosestPointOnPathByScan);
}
BENCHMARK(BM_PaintHeightsByScan)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
