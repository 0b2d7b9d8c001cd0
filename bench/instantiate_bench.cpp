// Copies of a runner (capsule, body, ground ray, path follower, tuned controller) and of a
// 100-object template, each made with Instantiate and destroyed again: what the object pool
// and the paged lists will pay for every object they make.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/physics/collider.h"
#include "engine/scene/instantiate.h"
#include "race_builder.h"

namespace {

void Measure(benchmark::State& state, const engine::SceneObject& original, int objects) {
    const long long before = AllocationCount();
    for (auto _ : state) {
        engine::SceneObject& copy = engine::Instantiate(original);
        engine::DestroyImmediate(copy);
    }
    state.counters["objects"] = objects;
    state.counters["copies_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_copy"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}

void BM_InstantiateRunner(benchmark::State& state) {
    engine::Engine engine;
    bench::Race race(engine);
    engine::PathCreator& track = race.Loop("track", 100, 8, false);
    CharacterController& runner = race.Runner(track.Path().GetPointAtTime(0), {});
    engine.Tick(0.02f);
    Measure(state, runner.Owner(), 1);
}
BENCHMARK(BM_InstantiateRunner)->Unit(benchmark::kMicrosecond);

// A root with ten groups of nine leaves, each with a collider; inert, as a template is.
void BM_InstantiateHundredObjects(benchmark::State& state) {
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    engine::SceneObject& root = scene.CreateObject("root");
    root.SetActive(false);
    for (int g = 0; g < 11; ++g) {
        engine::SceneObject& group = scene.CreateObject("group", &root.GetTransform());
        group.GetTransform().SetLocalPosition({static_cast<float>(g), 0, 0});
        for (int leaf = 0; leaf < 8; ++leaf) {
            engine::SceneObject& object = scene.CreateObject("leaf", &group.GetTransform());
            object.GetTransform().SetLocalPosition({0, static_cast<float>(leaf), 0});
            object.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        }
    }
    Measure(state, root, 1 + 11 + 11 * 8);
}
BENCHMARK(BM_InstantiateHundredObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
