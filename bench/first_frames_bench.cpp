// The built-in race as the game plays it: the project and race.json loaded from content, every
// runner told to run, then 300 frames at 60 frames a second, each timed on its own. A level
// that builds its collision structures in its first physics step shows here as one frame many
// times the others; the goal is a longest frame of at most three times the median.
//
// Loading the scene has the physics world build what its first step would (the scene manager
// tells its modules when a scene has loaded: PhysicsWorld::Prepare).
//
// The race is loaded and run afresh several times, and each frame keeps its fastest time over
// the runs: a stall built into a frame shows in every run, the machine taking the processor
// away for a moment in only one. Reports the load, the frame of the first physics step, the
// longest and the median frame and their ratio, all in milliseconds, and the same ratio without
// that filter, from the worst single run. And for scale, cold_frame_ms: one more frame after
// the run, once 64 MB have been written through the caches, as a load does. Even with nothing
// left to build, the first step after a load runs from cold caches like that one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/content/project.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/runner/character_controller.h"

namespace {

constexpr int kFrames = 300;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFirstStepFrame = 1;  // frames of 1/60 s: the first one holds no 0.02 s step

std::filesystem::path ContentDir() {
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    return QUILLFEN_CONTENT_DIR;
}

void CollectRunners(engine::SceneObject& object, std::vector<CharacterController*>& out) {
    if (auto* runner = object.GetComponent<CharacterController>()) out.push_back(runner);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectRunners(object.ChildAt(i), out);
}

double Milliseconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double LongestOverMedian(const std::vector<double>& frames) {
    return *std::max_element(frames.begin(), frames.end()) / Median(frames);
}

void BM_FirstFramesOfTheRace(benchmark::State& state) {
    std::vector<double> fastest(kFrames, std::numeric_limits<double>::max());
    std::vector<double> frames(kFrames), loads;
    double worstRun = 0, cold = std::numeric_limits<double>::max();
    std::vector<char> flush(64 << 20);
    for (auto _ : state) {
        engine::Engine engine;
        const auto loadStart = std::chrono::steady_clock::now();
        engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
        engine::PhysicsWorld::Install(engine);
        engine::Scene& scene = *engine.Scenes().LoadScene("race");
        loads.push_back(Milliseconds(std::chrono::steady_clock::now() - loadStart));

        // As the headless game does: no touch input, so every runner is told to run.
        std::vector<CharacterController*> runners;
        for (std::size_t i = 0; i < scene.RootCount(); ++i)
            CollectRunners(scene.RootAt(i), runners);
        for (CharacterController* runner : runners) runner->Run(1);

        for (double& frame : frames) {
            const auto start = std::chrono::steady_clock::now();
            engine.Tick(kFrame);
            frame = Milliseconds(std::chrono::steady_clock::now() - start);
        }
        for (int i = 0; i < kFrames; ++i) fastest[i] = std::min(fastest[i], frames[i]);
        worstRun = std::max(worstRun, LongestOverMedian(frames));

        // 300 frames end on a whole step, so the first frame after them holds none and the
        // second one step.
        engine.Tick(kFrame);
        for (std::size_t i = 0; i < flush.size(); i += 64)
            flush[i] = static_cast<char>(flush[i] + 1);
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        engine.Tick(kFrame);
        cold = std::min(cold, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    state.counters["load_ms"] = Median(loads);
    state.counters["first_step_ms"] = fastest[kFirstStepFrame];
    state.counters["longest_ms"] = *std::max_element(fastest.begin(), fastest.end());
    state.counters["median_ms"] = Median(fastest);
    state.counters["longest_over_median"] = LongestOverMedian(fastest);
    state.counters["worst_run_longest_over_median"] = worstRun;
    state.counters["cold_frame_ms"] = cold;
}
BENCHMARK(BM_FirstFramesOfTheRace)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
