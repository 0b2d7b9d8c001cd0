// Loading and unloading scenes of 1k, 10k and 100k components: creation with its create,
// enable and first-frame calls, and unloading with its disable and destroy calls. Each should
// cost the same per component at every size (the fitted complexity is reported as O(N)).

#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

// Takes part in every per-step list, as game behaviours do.
class Ticker : public engine::Component {
public:
    void OnPhysicsStep() override { ++steps; }
    void OnUpdate() override { ++steps; }
    void OnAfterUpdate() override { ++steps; }
    int steps = 0;
};

void Populate(engine::Scene& scene, int count) {
    for (int i = 0; i < count; ++i) scene.CreateObject("ticker").AddComponent<Ticker>();
}

void BM_LoadComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Engine engine;
        engine::Scene& scene = engine.Scenes().CreateScene("Bench");
        Populate(scene, count);
        engine.Tick(0.02f);  // their first frames
        state.PauseTiming();
        engine.Scenes().UnloadNow(scene);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_LoadComponents)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_UnloadComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine engine;
        engine::Scene& scene = engine.Scenes().CreateScene("Bench");
        Populate(scene, count);
        engine.Tick(0.02f);
        state.ResumeTiming();
        engine.Scenes().UnloadNow(scene);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_UnloadComponents)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Half the components switch off and on again every frame: enabling and disabling in bulk.
void BM_ToggleComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    Populate(scene, count);
    engine.Tick(0.02f);
    for (auto _ : state) {
        for (int i = 0; i < count; i += 2)
            scene.RootAt(static_cast<std::size_t>(i)).SetActive(false);
        for (int i = 0; i < count; i += 2)
            scene.RootAt(static_cast<std::size_t>(i)).SetActive(true);
        engine.Tick(0.02f);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_ToggleComponents)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
