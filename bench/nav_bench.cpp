// Navigation: baking the demo yard's mesh and the built-in race's ground from their scenes'
// colliders; and 100 agents in the yard sent to new targets every second for a simulated minute
// at 60 frames a second, reporting the cost of a frame and the heap allocations of a frame in the
// steady state, ours (which must be none) and Detour's own (its pools, counted apart).

#include <DetourAlloc.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "alloc_counter.h"
#include "engine/content/project.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/navigation_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

// The environment variable overrides the compiled-in folder; set but empty, it counts as unset.
std::filesystem::path ContentDir() {
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    return QUILLFEN_CONTENT_DIR;
}

// Only ever counts up, so a reader takes the difference of two readings. Frees are not counted.
long long detourAllocations = 0;

void* CountedDetourAlloc(std::size_t size, dtAllocHint) {
    ++detourAllocations;
    return std::malloc(size);
}

// Detour's allocations go through its own hook, which global operator new never sees.
[[maybe_unused]] const bool kCountDetour = [] {
    // Runs during static initialisation, before main, so the hook is in place for every benchmark.
    // The two functions are a pair: what malloc hands out must go back through free.
    dtAllocSetCustom(CountedDetourAlloc, std::free);
    return true;
}();

// Loads the scene once, outside the timed loop; each pass then times collecting the geometry and
// building the mesh together. The counters hold the last pass's sizes.
void Bake(benchmark::State& state, const char* sceneName, const char* layer) {
    // Declared before the engine and so destroyed after it, which keeps it in place while the
    // engine shuts down.
    engine::CapturedLog quiet;
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
    engine::Scene& scene = *engine.Scenes().LoadScene(sceneName);
    const int mask = engine.Layers().GetMask({layer});
    std::size_t bytes = 0, triangles = 0;
    for (auto _ : state) {
        engine::NavGeometry geometry;
        engine::CollectNavGeometry(scene, mask, geometry);
        bytes = engine::BuildNavMeshData(geometry, {}).size();
        triangles = geometry.TriangleCount();
    }
    state.counters["source_triangles"] = static_cast<double>(triangles);
    state.counters["mesh_bytes"] = static_cast<double>(bytes);
}

void BM_BakeDemoYard(benchmark::State& state) {
    Bake(state, "yard", "Ground");
}
BENCHMARK(BM_BakeDemoYard)->Unit(benchmark::kMillisecond);

void BM_BakeRaceGround(benchmark::State& state) {
    Bake(state, "race", "Ground");
}
BENCHMARK(BM_BakeRaceGround)->Unit(benchmark::kMillisecond);

void BM_AgentsReplanningEverySecond(benchmark::State& state) {
    constexpr int kAgents = 100;
    constexpr int kFramesPerSecond = 60;
    constexpr float kFrame = 1.0f / kFramesPerSecond;
    engine::CapturedLog quiet;
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
    engine::Scene& scene = *engine.Scenes().LoadScene("yard");
    engine::NavigationWorld& world = engine::NavigationWorld::Install(engine);

    // Targets on the mesh, drawn beforehand from a seeded generator.
    std::mt19937 random(12);
    std::uniform_real_distribution<float> across(-14, 14);
    std::vector<engine::Vector3> targets;
    while (targets.size() < 512) {
        engine::Vector3 onMesh;
        // The braces evaluate left to right, so x is drawn before z and the sequence repeats from
        // run to run. A rejected point is simply drawn again; the loop ends only at 512 accepted
        // ones, so the scene needs mesh within this square.
        if (world.SamplePosition({across(random), 0, across(random)}, 0.5f, onMesh))
            targets.push_back(onMesh);
    }
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        engine::SceneObject& object = scene.CreateObject("walker");
        object.GetTransform().SetPosition(targets[static_cast<std::size_t>(i)]);
        agents.push_back(&object.AddComponent<engine::NavMeshAgent>());
    }
    // Agent i stands on target i, so the first round starts at 100 and sends nobody to its own
    // place. Later rounds go on from there and wrap: the fifth takes targets 500 to 511, then 0 to
    // 87.
    std::size_t next = kAgents;
    const auto replan = [&] {
        for (engine::NavMeshAgent* agent : agents) {
            agent->SetDestination(targets[next]);
            next = (next + 1) % targets.size();
        }
    };
    replan();
    // 120 frames, run before the baselines below are read, so what this growth allocates stays out
    // of the counts.
    for (int i = 0; i < 2 * kFramesPerSecond; ++i) engine.Tick(kFrame);  // the crowd grows

    const int frames = 60 * kFramesPerSecond;
    const long long ours = AllocationCount();
    const long long detours = detourAllocations;
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < frames; ++frame) {
            // True at frames 0, 60 and so on to 3540: 60 rounds a pass, timed and counted with the
            // frames they fall in.
            if (frame % kFramesPerSecond == 0) replan();
            engine.Tick(kFrame);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double measured = static_cast<double>(frames) * static_cast<double>(state.iterations());
    // Read before the first counter is stored, since adding to the counters' map allocates too.
    const double allocations = static_cast<double>(AllocationCount() - ours) / measured;
    // For example, 1.8 s of wall time over 3600 frames gives 500.
    state.counters["us_per_frame"] = wall * 1e6 / measured;
    state.counters["allocs_per_frame"] = allocations;
    state.counters["detour_allocs_per_frame"] =
        static_cast<double>(detourAllocations - detours) / measured;
    int walking = 0;
    for (const engine::NavMeshAgent* agent : agents) walking += agent->IsOnNavMesh() ? 1 : 0;
    state.counters["agents_on_mesh"] = walking;
    // The exact comparison is sound: the quotient is zero only when the count is, and a single
    // allocation in 3600 frames already fails the run.
    if (allocations != 0) state.SkipWithError("the agents allocated in the steady state");
}
BENCHMARK(BM_AgentsReplanningEverySecond)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
