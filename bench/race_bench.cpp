// Runners racing on a generated track (capsule bodies, ground rays, path followers, PID-driven
// controllers), stepped for 60 simulated seconds at 50 Hz, told to run or raced by the computer
// runners' state machine; and the path followers alone, 1,000 of them over 5 paths. Reports
// simulated seconds per wall second and heap allocations per physics step or frame in the
// steady state (the goal is zero).

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "alloc_counter.h"
#include "game/ai/runner_actions.h"
#include "game/ai/runner_ai_controller.h"
#include "race_builder.h"

namespace {

constexpr float kStep = 0.02f;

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

        state.counters["sim_s_per_wall_s"] = 60.0 / wall;
        state.counters["allocs_per_step"] =
            static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(steps);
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
