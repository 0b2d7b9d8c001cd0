// The built-in runner's animated model, 1,000 of them, each animator advanced once a frame as
// the animation module does: reports the time an animator's update takes and the heap
// allocations of a steady-state update (the goal is zero).

#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/animation/animator.h"
#include "engine/content/asset_database.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"

namespace {

void BM_RunnerAnimators(benchmark::State& state) {
    engine::Engine engine;
    engine.Scenes().CreateScene("Models");
    engine.Assets().SetContentRoot(QUILLFEN_CONTENT_DIR);
    const engine::SceneObject& skin = engine.Assets().LoadTemplate("skins/Courier");
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 1000; ++i) {
        engine::SceneObject& model = engine::Instantiate(skin);
        animators.push_back(model.GetComponent<engine::Animator>());
    }
    for (int i = 0; i < 10; ++i) engine.Tick(0.02f);
    // Half of them running, half standing, as a field of runners is.
    for (std::size_t i = 0; i < animators.size(); i += 2)
        animators[i]->SetFloat("Normalized Speed", 1);
    for (int i = 0; i < 10; ++i) engine.Tick(0.02f);

    const long long before = AllocationCount();
    for (auto _ : state) {
        for (engine::Animator* animator : animators) animator->Update(0.02f);
    }
    const long long allocations = AllocationCount() - before;
    state.counters["ns_per_animator"] =
        benchmark::Counter(static_cast<double>(animators.size() * state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_update"] =
        static_cast<double>(allocations) /
        static_cast<double>(animators.size() * state.iterations());
}
BENCHMARK(BM_RunnerAnimators)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
