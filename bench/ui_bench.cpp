// The built-in race with and without its HUD (the progress gauge with its markers, the rank,
// the pause and restart buttons), side by side in one run at 60 frames a second: the share of
// the frame spent in the physics steps, in the user interface's layout phase (layout and
// drawing into the 2D layer) and in the HUD's frame updates (the frame updates with the HUD
// less those without it), with their sum over the physics share (the goal is at most 0.1), and
// the heap allocations per frame of the race with and without its HUD in the steady state (the
// HUD's goal is none of its own: a label whose text stands still lays nothing out again, one
// whose number changes formats into a buffer it keeps).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "alloc_counter.h"
#include "engine/content/project.h"
#include "engine/core/scene.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/ai/runner_ai_controller.h"
#include "game/runner/character_controller.h"
#include "game/runner/headless_touch.h"
#include "game/runner/inputs_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kFirst = -(1 << 20);
constexpr int kLast = 1 << 20;

struct Stopwatch {
    Clock::time_point started;
    double seconds = 0;
};

class StopwatchModule : public engine::EngineModule {
public:
    StopwatchModule(Stopwatch& watch, engine::PhaseSlot slot, bool starts)
        : watch_(watch), slot_(slot), starts_(starts) {}
    std::vector<engine::PhaseSlot> Phases() const override { return {slot_}; }
    void Run(engine::FramePhase, engine::EngineCore&) override {
        if (starts_) {
            watch_.started = Clock::now();
        } else {
            watch_.seconds += std::chrono::duration<double>(Clock::now() - watch_.started).count();
        }
    }

private:
    Stopwatch& watch_;
    engine::PhaseSlot slot_;
    bool starts_;
};

void Time(engine::Engine& engine, Stopwatch& watch, engine::PhaseSlot start,
          engine::PhaseSlot stop) {
    engine.AddModule<StopwatchModule>(watch, start, true);
    engine.AddModule<StopwatchModule>(watch, stop, false);
}

// The race as the headless game plays it, its HUD kept or taken away.
struct Race {
    engine::Engine engine;
    Stopwatch physics, updates, layout;

    explicit Race(bool hud) {
        engine::ApplyProject(engine, engine::LoadProject(QUILLFEN_CONTENT_DIR));
        engine::PhysicsWorld::Install(engine);
        engine::UiSystem::Install(engine).SetScreenSize({1280, 720});
        engine::Scene& scene = *engine.Scenes().LoadScene("race");
        if (!hud) engine::DestroyImmediate(*scene.FindObject("HUD"));
        ScriptHeadlessTouch(engine::InputSystem::Install(engine).AddSource<engine::ScriptedInput>(),
                            600);
        std::vector<CharacterController*> runners;
        for (std::size_t i = 0; i < scene.RootCount(); ++i) {
            std::vector<CharacterController*> found;
            Collect(scene.RootAt(i), found);
            runners.insert(runners.end(), found.begin(), found.end());
        }
        for (CharacterController* runner : runners) {
            if (!runner->GetComponent<InputsController>() &&
                !runner->GetComponent<RunnerAIController>())
                runner->Run(1);
        }
        Time(engine, physics, {engine::FramePhase::Input, kLast},
             {engine::FramePhase::BeforeUpdate, kFirst});
        Time(engine, updates, {engine::FramePhase::BeforeUpdate, kLast},
             {engine::FramePhase::Update, kFirst});
        Time(engine, layout, {engine::FramePhase::Layout, kFirst},
             {engine::FramePhase::Layout, kLast});
    }
    static void Collect(engine::SceneObject& object, std::vector<CharacterController*>& out) {
        if (auto* runner = object.GetComponent<CharacterController>()) out.push_back(runner);
        for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.ChildAt(i), out);
    }
    void Reset() { physics = updates = layout = {}; }
};

void BM_RaceHud(benchmark::State& state) {
    for (auto _ : state) {
        Race with(true), without(false);
        // Up to speed, every label shown once, before measuring.
        for (int i = 0; i < 300; ++i) {
            with.engine.Tick(kFrame);
            without.engine.Tick(kFrame);
        }
        with.Reset();
        without.Reset();
        constexpr int kFrames = 1800;
        long long allocations = 0, allocationsWithout = 0;
        double wall = 0;
        // Frame by frame in turn, so that both see the same machine.
        for (int i = 0; i < kFrames; ++i) {
            const long long before = AllocationCount();
            const auto start = Clock::now();
            with.engine.Tick(kFrame);
            wall += std::chrono::duration<double>(Clock::now() - start).count();
            allocations += AllocationCount() - before;
            const long long beforeWithout = AllocationCount();
            without.engine.Tick(kFrame);
            allocationsWithout += AllocationCount() - beforeWithout;
        }
        const double hudUpdates = std::max(0.0, with.updates.seconds - without.updates.seconds);
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocations) / static_cast<double>(kFrames);
        // The race's own, for comparison: what the HUD adds is the difference.
        state.counters["allocs_per_frame_without_hud"] =
            static_cast<double>(allocationsWithout) / static_cast<double>(kFrames);
        state.counters["physics_share"] = with.physics.seconds / wall;
        state.counters["layout_share"] = with.layout.seconds / wall;
        state.counters["hud_update_share"] = hudUpdates / wall;
        state.counters["ui_over_physics"] =
            (with.layout.seconds + hudUpdates) / with.physics.seconds;
        state.counters["layout_us_per_frame"] = with.layout.seconds / kFrames * 1e6;
        state.counters["physics_us_per_frame"] = with.physics.seconds / kFrames * 1e6;
    }
}
// The machine may be shared: five runs, and their median beside each.
BENCHMARK(BM_RaceHud)->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
