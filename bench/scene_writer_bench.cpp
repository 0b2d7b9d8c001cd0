// Saves scenes of 1,000, 10,000 and 100,000 objects: numbering the objects for the file, and
// writing them, must grow linearly with the object count (the fitted complexity is reported).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/scene_file.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

// Roots of nine children each. Half the objects keep content ids of their own, a tenth of those
// clash with the numbers the writer gives the others, and the rest have none, so every branch
// of the numbering runs. Staged, as a loader makes them: the life cycle is not what is measured.
void BuildScene(engine::Scene& scene, int count) {
    engine::SceneObject* root = nullptr;
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& object =
            scene.CreateStagedObject("object", i % 10 == 0 ? nullptr : root);
        if (i % 10 == 0) root = &object;
        if (i % 2 == 0)
            object.SetContentId(i % 20 == 0 ? "object-" + std::to_string(i + 1)
                                            : "kept-" + std::to_string(i));
    }
}

void BM_SaveScene(benchmark::State& state) {
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    const int count = static_cast<int>(state.range(0));
    BuildScene(scene, count);
    std::size_t saved = 0;
    for (auto _ : state) {
        const engine::Json document = engine::SaveScene(scene);
        saved = document["objects"].size();
        benchmark::DoNotOptimize(saved);
    }
    if (saved != static_cast<std::size_t>(count)) state.SkipWithError("objects went missing");
    state.SetComplexityN(count);
    state.counters["objects"] = count;
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveScene)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
