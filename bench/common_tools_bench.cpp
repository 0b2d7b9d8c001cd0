// Ticks scenes full of the framework's per-frame tools (timers with their listeners, rotators,
// a frame-rate counter, particle systems) and reports the heap allocations of a steady-state
// frame: the goal is zero, as for every per-frame path.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "framework/common/fps_counter.h"
#include "framework/common/rotator.h"
#include "framework/common/timer.h"
#include "framework/common/timer_based_dispatch.h"

namespace {

using Quillfen::CommonTools::FpsCounter;
using Quillfen::CommonTools::Timer::TimeKeyEventPair;
using Quillfen::CommonTools::Timer::Timer;
using Quillfen::CommonTools::Timer::TimerBasedEventDispatcher;
using Quillfen::CommonTools::Utils::Rotator;

// Frames measured from the engine's steady state on, with the allocations each one made.
void Measure(benchmark::State& state, engine::Engine& engine, int objects) {
    for (int i = 0; i < 120; ++i) engine.Tick(1.0f / 60.0f);
    const long long before = AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        engine.Tick(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
    state.counters["objects"] = objects;
}

void BM_TimersRotatorsAndACounter(benchmark::State& state) {
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    const int count = static_cast<int>(state.range(0));
    scene.CreateObject("fps").AddComponent<FpsCounter>();
    int fired = 0;
    for (int i = 0; i < count; ++i) {
        auto& object = scene.CreateObject("timed");
        auto& timer = object.AddComponent<Timer>();
        timer.time = 0.5f + 0.01f * static_cast<float>(i % 50);  // runs end and restart
        timer.timeScale = i % 2 ? Timer::TimeScale::Fixed : Timer::TimeScale::Smooth;
        timer.Over.AddListener([&timer] { timer.Relaunch(); });
        object.SetActive(false);
        auto& dispatcher = object.AddComponent<TimerBasedEventDispatcher>();
        dispatcher.timer = timer;
        for (float key : {0.1f, 0.2f, 0.3f}) {
            TimeKeyEventPair pair;
            pair.timeKey = key;
            pair.event.AddListener([&fired] { ++fired; });
            dispatcher.timeKeyEventPairs.push_back(pair);
        }
        object.SetActive(true);
        timer.Launch();
        object.AddComponent<Rotator>().timeScale =
            i % 2 ? Rotator::TimeScale::FixedUnscaled : Rotator::TimeScale::Scaled;
    }
    Measure(state, engine, count);
    state.counters["keys_reached"] = fired;
}
BENCHMARK(BM_TimersRotatorsAndACounter)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ParticleSystems(benchmark::State& state) {
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& particles = scene.CreateObject("sparks").AddComponent<engine::ParticleSystem>();
        particles.emission.rateOverTime = 50;
        particles.main.startLifetime = 1;  // about fifty alive each, born and dying every frame
    }
    Measure(state, engine, count);
}
BENCHMARK(BM_ParticleSystems)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
