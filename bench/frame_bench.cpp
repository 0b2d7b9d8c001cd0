// Ticks a scene of 1,000 components and reports the heap allocations of a steady-state frame
// (the goal is zero).

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

// A little work in every kind of per-step call, as a game behaviour would do.
class Mover : public engine::Component {
public:
    void OnPhysicsStep() override {
        velocity += engine::Vector3{0, -9.81f, 0} * engine::Time::DeltaTime();
    }
    void OnUpdate() override { GetTransform().Translate(velocity * engine::Time::DeltaTime()); }
    void OnAfterUpdate() override {
        if (GetTransform().Position().y < -100) GetTransform().SetPosition({0, 0, 0});
    }
    engine::Vector3 velocity;
};

void BM_TickThousandComponents(benchmark::State& state) {
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) scene.CreateObject("mover").AddComponent<Mover>();
    for (int i = 0; i < 10; ++i) engine.Tick(1.0f / 60.0f);  // past the first frames

    const long long before = AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        engine.Tick(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
    state.counters["components"] = count;
}
BENCHMARK(BM_TickThousandComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
