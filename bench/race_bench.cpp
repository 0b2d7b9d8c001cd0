// Runners racing on a generated track (capsule bodies, ground rays, path followers, PID-driven
// Runners racing on a generated track (capsule bodies, ground rays, path followers, PID-driven
// controllers), stepped for 60 simulated seconds at 50 Hz, told to run or raced by the computer
// runners' state machine; the same runners dressed as the game dresses them (animated models,
// special moves, boosters and lava on the track, the player played by a scripted finger through
// its input actions); and the path followers alone, 1,000 of them over 5 paths. Reports
// simulated seconds per wall second and heap allocations per physics step or frame in the
// steady state (the goal is zero), and for the dressed race the shares of the frame spent in the
// physics steps and in the animators.

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "alloc_counter.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/input/scripted_input.h"
#include "game/ai/runner_actions.h"
#include "game/ai/runner_ai_controller.h"
#include "game/runner/booster.h"
#include "game/runner/headless_touch.h"
#include "game/runner/inputs_controller.h"
#include "game/runner/lava.h"
#include "race_builder.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kTriggerLayer = 11;

using Clock = std::chrono::steady_clock;

// Wall time spent between two points of the frame, summed over frames: one module starts the
// watch at the end of one phase, another stops it at the start of a later one.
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

// Modules run by their order within a phase: these go before and after any other.
constexpr int kFirst = -(1 << 20);
constexpr int kLast = 1 << 20;

void Time(engine::Engine& engine, Stopwatch& watch, engine::PhaseSlot start,
          engine::PhaseSlot stop) {
    engine.AddModule<StopwatchModule>(watch, start, true);
    engine.AddModule<StopwatchModule>(watch, stop, false);
}

// Arms a computer runner's special move every second, as a player tapping would.
class Tapper : public engine::Component {
public:
    void OnUpdate() override {
        elapsed += engine::Time::DeltaTime();
        if (elapsed < 1) return;
        elapsed -= 1;
        GetComponent<CharacterController>()->SpecialMove();
    }
    float elapsed = 0;
};

// The computer runners' graph as the built-in content authors it, the first runner playing the
// player: the others keep up with it by the catch-up law and steer back when off the track.
void DriveByAI(engine::Engine& engine, const std::vector<CharacterController*>& runners) {
    using Quillfen::PluggableAI::State;
    using Quillfen::PluggableAI::Transition;
    auto& assets = engine.Assets();
    auto& player = assets.Create<PathFollowerVariable>("PlayerFollower");
    player.value = runners.front()->GetComponent<PathFollower>();
    auto& goForward = assets.Create<GoForward>("GoForward");
    goForward.playerPathFollower = PathFollowerReference(engine::Ref<PathFollowerVariable>(player));
    goForward.minMaxSpeedCoefficient = {0.8f, 1.2f};
    goForward.minMaxTDeltaWithPlayer = {-0.05f, 0.05f};
    auto& isOnPath = assets.Create<IsOnPath>("IsOnPath");
    auto& onPath = assets.Create<State>("OnPath");
    auto& offPath = assets.Create<State>("OffPath");
    onPath.actions = {goForward, assets.Create<StopTurning>("StopTurning")};
    onPath.transitions = {Transition{isOnPath, nullptr, offPath}};
    offPath.actions = {goForward, assets.Create<TurnToPath>("TurnToPath")};
    offPath.transitions = {Transition{isOnPath, onPath, nullptr}};
    for (std::size_t i = 1; i < runners.size(); ++i)
        runners[i]->Owner().AddComponent<RunnerAIController>().currentState = onPath;
}

void RunRunners(benchmark::State& state, bool byAI) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Engine engine;
        bench::Race race(engine);
        engine::PathCreator& track = race.Loop("track", 400, 24, true, 10);
        auto runners = race.SpreadRunners(track.Path(), count, 2);
        engine.Tick(kStep);
        if (byAI) {
            runners.front()->Run(1);
            DriveByAI(engine, runners);
        } else {
            for (CharacterController* runner : runners) runner->Run(1);
        }
        for (int i = 0; i < 100; ++i) engine.Tick(kStep);  // up to speed before measuring

        const long long allocationsBefore = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        const int steps = static_cast<int>(60.0f / kStep);
        for (int i = 0; i < steps; ++i) engine.Tick(kStep);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // Counted before any counter is set: the first one set allocates its entry.
        const long long allocations = AllocationCount() - allocationsBefore;
        state.counters["sim_s_per_wall_s"] = 60.0 / wall;
        state.counters["allocs_per_step"] =
            static_cast<double>(allocations) / static_cast<double>(steps);
        float speed = 0;
        for (CharacterController* runner : runners) {
            speed += runner->GetComponent<engine::Rigidbody>()->Velocity().Magnitude();
        }
        state.counters["mean_speed"] = speed / static_cast<float>(count);
    }
}

void BM_RunnersOnTrack(benchmark::State& state) {
    RunRunners(state, false);
}
BENCHMARK(BM_RunnersOnTrack)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_AIRunnersOnTrack(benchmark::State& state) {
    RunRunners(state, true);
}
BENCHMARK(BM_AIRunnersOnTrack)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A trigger box across the track at parameter t of the loop, facing along it.
engine::SceneObject& Across(bench::Race& race, const engine::VertexPath& path, float t,
                            const char* name, engine::Vector3 size, engine::Vector3 offset = {}) {
    engine::SceneObject& object = race.scene.CreateObject(name);
    object.SetActive(false);
    object.SetLayer(kTriggerLayer);
    const engine::Quaternion rotation = path.GetRotation(t);
    object.GetTransform().SetPositionAndRotation(path.GetPointAtTime(t) + rotation * offset,
                                                 rotation);
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(true);
    return object;
}

void BM_RunnersWithMovesOnTrack(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Engine engine;
        bench::Race race(engine);
        engine.Assets().SetContentRoot(QUILLFEN_CONTENT_DIR);
        engine.Layers().Set([&] {
            auto names = engine.Layers().All();
            names[kTriggerLayer] = "Trigger";
            return names;
        }());
        engine::PhysicsWorld& world = engine::PhysicsWorld::Install(engine);
        for (int layer = 0; layer < 32; ++layer)
            world.SetLayerCollision(kTriggerLayer, layer, layer == bench::kCharacterLayer);
        race.skin = &engine.Assets().LoadTemplate("skins/Courier");
        engine::PathCreator& track = race.Loop("track", 400, 24, true, 10);
        const engine::VertexPath& path = track.Path();
        // Boosters along the loop, and lava on its outer edge in between.
        for (int i = 0; i < 8; ++i) {
            const float t = (static_cast<float>(i) + 0.5f) / 8;
            engine::SceneObject& pad = Across(race, path, t, "booster", {6, 1, 2});
            pad.AddComponent<Booster>().boostStrength = Quillfen::References::FloatReference(14.0f);
            pad.SetActive(true);
            engine::SceneObject& pit =
                Across(race, path, t + 0.03f, "lava", {3, 1, 6}, {-6.5f, 0, 0});
            pit.AddComponent<Lava>().minMaxHeightValues = {0.2f, 0.2f};
            pit.SetActive(true);
        }
        auto runners = race.SpreadRunners(path, count, 2);
        // The first is the player, on the built-in input map and a scripted finger; the others
        // dash and jump by turns.
        engine::ScriptedInput& finger =
            engine::InputSystem::Install(engine).AddSource<engine::ScriptedInput>();
        ScriptHeadlessTouch(finger, 200);
        auto& input = runners[0]->Owner().AddComponent<engine::PlayerInput>();
        input.actions =
            &dynamic_cast<engine::InputActionMap&>(engine.Assets().Load("input/Runner"));
        runners[0]->Owner().AddComponent<InputsController>();
        for (std::size_t i = 0; i < runners.size(); ++i) {
            CharacterController& runner = *runners[i];
            runner.specialMove = i % 2 == 0 ? CharacterController::SpecialMoves::Dash
                                            : CharacterController::SpecialMoves::Jump;
            runner.specialMoveStrength =
                Quillfen::References::FloatReference(i % 2 == 0 ? 6.0f : 300.0f);
            if (i > 0) runner.Owner().AddComponent<Tapper>();
        }
        engine.Tick(kStep);
        for (std::size_t i = 1; i < runners.size(); ++i) runners[i]->Run(1);
        // Up to speed, and every hazard met once (a class's first trigger notes once and for
        // all whether it handles triggers), before measuring.
        for (int i = 0; i < static_cast<int>(40.0f / kStep); ++i) engine.Tick(kStep);

        Stopwatch physics, animation;
        // The physics steps: from the end of the input to the frame's first updates (the
        // steps of every component and the simulation, with nothing starting in between).
        Time(engine, physics, {engine::FramePhase::Input, kLast},
             {engine::FramePhase::BeforeUpdate, kFirst});
        Time(engine, animation, {engine::FramePhase::Animate, kFirst},
             {engine::FramePhase::Animate, kLast});
        engine.Tick(kStep);  // the watches join their phases at the end of a frame
        physics = animation = {};

        const long long allocationsBefore = AllocationCount();
        const std::int64_t nativeBefore = engine::PhysicsWorld::NativeAllocationCount();
        const auto start = Clock::now();
        const int steps = static_cast<int>(60.0f / kStep);
        for (int i = 0; i < steps; ++i) engine.Tick(kStep);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();

        // Counted before any counter is set: the first one set allocates its entry.
        const long long allocations = AllocationCount() - allocationsBefore;
        state.counters["sim_s_per_wall_s"] = 60.0 / wall;
        state.counters["allocs_per_step"] =
            static_cast<double>(allocations) / static_cast<double>(steps);
        state.counters["native_allocs_per_step"] =
            static_cast<double>(engine::PhysicsWorld::NativeAllocationCount() - nativeBefore) /
            static_cast<double>(steps);
        state.counters["physics_share"] = physics.seconds / wall;
        state.counters["animate_share"] = animation.seconds / wall;
        state.counters["animate_over_physics"] = animation.seconds / physics.seconds;
    }
}
BENCHMARK(BM_RunnersWithMovesOnTrack)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

// Moves every follower along, a third of them off the track surface so that they search every
// physics step, as runners on shortcuts and in the air do.
class Wanderer : public engine::Component {
public:
    engine::Vector3 velocity;
    void OnPhysicsStep() override {
        GetTransform().Translate(velocity * kStep);
        follower->Advance(velocity);
    }
    PathFollower* follower = nullptr;
};

void BM_FollowersOverFivePaths(benchmark::State& state) {
    engine::Engine engine;
    bench::Race race(engine);
    for (int p = 0; p < 5; ++p)
        race.Loop("path", 100.0f + 40.0f * static_cast<float>(p), 12, false, 10);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), offset(-12, 12);
    for (int i = 0; i < 1000; ++i) {
        const float a = angle(random);
        const float radius = 100.0f + 40.0f * static_cast<float>(i % 5) +
                             (i % 3 == 0 ? 15.0f : offset(random) * 0.3f);
        engine::SceneObject& object = race.scene.CreateObject("follower");
        object.SetActive(false);
        object.GetTransform().SetPosition({radius * std::sin(a), 0, radius * std::cos(a)});
        auto& follower = object.AddComponent<PathFollower>();
        follower.pathCreators = race.pathCreators;
        follower.paths = race.vertexPaths;
        auto& wanderer = object.AddComponent<Wanderer>();
        wanderer.follower = &follower;
        wanderer.velocity = engine::Vector3{std::cos(a), 0, -std::sin(a)} * 8.0f;
        object.SetActive(true);
    }
    for (int i = 0; i < 10; ++i) engine.Tick(kStep);

    const long long before = AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        engine.Tick(kStep);  // one physics step and one frame update of every follower
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FollowersOverFivePaths)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
