// A race frame of the whole game with 32 runners (the level's eight and copies of its first
// computer runner; physics, the bot, the runners' AI, their animators, the standings), against
// the bare physics of 32 capsules on the same level, side by side in one run: the level's
// physical world as the runners meet it (its track, its terrain, its bumper posts and its
// trigger volumes, with no game code on any of them), and for scale the track's mesh alone.
// Each frame holds exactly one physics step. All are measured over the same stretch of the
// race, after its first five seconds, and report the mean and longest frame and the heap
// allocations a frame: ours, which a steady frame must not make (the benchmark fails if one
// does), and Bullet's own beside them. The first five seconds are measured apart: the race is
// run five times, each of those frames keeps its fastest time over the runs (a stall built into
// a frame survives that; the machine taking the processor away for a moment does not), and the
// longest of them is reported against their median, with the same of the worst single run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "alloc_counter.h"
#include "app/headless_race.h"
#include "app/scene_components.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/data_folder.h"
#include "engine/spline/path_creator.h"
#include "framework/game_template/level_manager.h"
#include "framework/scene/life_cycle_manager.h"
#include "game/bot/runner_bot.h"
#include "game/runner/character_controller.h"
#include "game/runner/inputs_controller.h"
#include "temp_folder.h"

namespace {

constexpr int kRunners = 32;
constexpr float kStep = 0.02f;  // the project's fixed step: one physics step a frame
constexpr double kWarmUp = 5, kMeasured = 20;
constexpr int kOpeningRuns = 5;  // a frame's fastest over these is its cost

using Clock = std::chrono::steady_clock;

// Heap allocations so far: ours (global operator new) and Bullet's.
struct Allocations {
    long long ours = 0, bullet = 0;
    static Allocations Now() {
        return {AllocationCount(), engine::PhysicsWorld::NativeAllocationCount()};
    }
    Allocations Since(const Allocations& before) const {
        return {ours - before.ours, bullet - before.bullet};
    }
};

struct Frames {
    std::vector<double> seconds;  // reserved before the race
    long long allocations = 0, bulletAllocations = 0;
    void Count(const Allocations& made) {
        allocations += made.ours;
        bulletAllocations += made.bullet;
    }
    void Report(benchmark::State& state, const char* prefix) const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double s : seconds) total += s;
        const double mean = seconds.empty() ? 0 : total / static_cast<double>(seconds.size());
        state.counters[std::string(prefix) + "mean_us"] = 1e6 * mean;
        state.counters[std::string(prefix) + "max_us"] = sorted.empty() ? 0 : 1e6 * sorted.back();
        state.counters[std::string(prefix) + "median_us"] =
            sorted.empty() ? 0 : 1e6 * sorted[sorted.size() / 2];
        const double frames = seconds.empty() ? 1 : static_cast<double>(seconds.size());
        state.counters[std::string(prefix) + "allocs_per_frame"] =
            static_cast<double>(allocations) / frames;
        state.counters[std::string(prefix) + "bullet_allocs_per_frame"] =
            static_cast<double>(bulletAllocations) / frames;
        if (allocations != 0) state.SkipWithError("a steady frame allocated");
    }
};

engine::ProjectSettings Project() {
    return engine::LoadProject(QUILLFEN_CONTENT_DIR);
}

double LongestOverMedian(std::vector<double> frames) {
    std::sort(frames.begin(), frames.end());
    return frames.back() / frames[frames.size() / 2];
}

void KeepFastest(std::vector<double>& fastest, const std::vector<double>& run) {
    if (fastest.empty()) fastest = run;
    for (std::size_t i = 0; i < fastest.size() && i < run.size(); ++i)
        fastest[i] = std::min(fastest[i], run[i]);
}

// A race of the whole game on a level, its frames timed; `runners` 0 leaves the level's own.
void FullGameRace(benchmark::State& state, const char* scene, int runners) {
    for (auto _ : state) {
        Frames opening, steady;
        opening.seconds.reserve(1000);
        steady.seconds.reserve(2000);
        quillrun::RaceSetup setup;
        setup.project = Project();
        setup.scene = scene;
        setup.bot = true;
        setup.runners = runners;
        setup.frameRate = 1 / kStep;
        setup.maxSeconds = static_cast<float>(kWarmUp + kMeasured);
        Clock::time_point start;
        Allocations allocationsBefore;
        setup.beforeFrame = [&] {
            allocationsBefore = Allocations::Now();
            start = Clock::now();
        };
        setup.afterFrame = [&](double raceSeconds) {
            const Clock::time_point end = Clock::now();
            const Allocations made = Allocations::Now().Since(allocationsBefore);
            Frames& into = raceSeconds <= kWarmUp + 1e-6 ? opening : steady;
            into.seconds.push_back(std::chrono::duration<double>(end - start).count());
            into.Count(made);
        };
        const quillrun::RaceResult race = quillrun::RunRace(setup);
        steady.Report(state, "");
        // The same race again: each frame of the opening keeps its fastest time over the
        // runs, as the game's opening does below.
        std::vector<double> fastest = opening.seconds;
        double worst = LongestOverMedian(opening.seconds);
        for (int run = 1; run < kOpeningRuns; ++run) {
            opening.seconds.clear();
            steady.seconds.clear();
            (void)quillrun::RunRace(setup);
            worst = std::max(worst, LongestOverMedian(opening.seconds));
            KeepFastest(fastest, opening.seconds);
        }
        state.counters["first5s_max_over_median"] = LongestOverMedian(fastest);
        state.counters["first5s_worst_run_max_over_median"] = worst;
        state.counters["first5s_longest_frame"] = static_cast<double>(
            std::max_element(fastest.begin(), fastest.end()) - fastest.begin() + 1);
        state.counters["runners"] = static_cast<double>(race.runners.size());
    }
}

void BM_FullGameRaceFrame(benchmark::State& state) {
    FullGameRace(state, "race", kRunners);
}
BENCHMARK(BM_FullGameRaceFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each level with its own runners: a steady frame allocates nothing there either, whatever
// its boosters, shortcuts and posts start in the middle of the race.
void BM_LevelRaceFrame(benchmark::State& state, const char* scene) {
    FullGameRace(state, scene, 0);
}
BENCHMARK_CAPTURE(BM_LevelRaceFrame, race, "race")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelRaceFrame, hills, "hills")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelRaceFrame, ridge, "ridge")->Iterations(1)->Unit(benchmark::kMillisecond);

// The opening of a race as a person meets it: the game started as `quillrun play --no-logo`
// starts it (in a data folder of its own), its first level loaded under the start menu, which
// stays up for a second while the level runs behind it, then Start pressed and the first five
// seconds of the race timed, the bot playing; a physics step a frame. The frames are tens of
// microseconds, so the machine taking the processor away for a moment shows as a frame many
// times the others: the opening is played afresh several times and each frame keeps its
// fastest time over the runs, which a stall built into a frame survives. Reports the longest of
// those frames against their median, the same of the worst single run, and of the level's
// first second under the menu (the first frames after the load).
struct Opening {
    std::vector<double> underMenu, racing;
};

bool PlayOpening(const engine::ProjectSettings& project, Opening& opening, std::string& error) {
    const testing_support::TempFolder folder("quillfen-bench");
    engine::Engine engine;
    engine::DataFolder::Set(engine, folder.Path());
    engine::ApplyProject(engine, project);
    engine::InputSystem::Install(engine);
    engine::PhysicsWorld::Install(engine);
    bool botPlays = false;
    engine.Scenes().sceneLoaded.AddListener([&](engine::Scene* scene, engine::LoadSceneMode) {
        for (CharacterController* runner : quillrun::Collect<CharacterController>(*scene)) {
            if (!runner->GetComponent<InputsController>()) continue;
            runner->Owner().AddComponent<RunnerBot>();
            botPlays = true;
        }
    });
    engine.Scenes().LoadScene(project.scenes.front().name);
    auto* lifeCycle = quillrun::FindInGame<Quillfen::SceneManager::LifeCycleManager>(engine);
    if (!lifeCycle) {
        error = "the start-up scene has no life-cycle manager";
        return false;
    }
    lifeCycle->launchLogo = false;
    Quillfen::GameTemplate::LevelManager* level = nullptr;
    for (int ticks = 0; (!level || !botPlays) && ticks < 1000; ++ticks) {
        engine.Tick(kStep);
        level = quillrun::FindInGame<Quillfen::GameTemplate::LevelManager>(engine);
    }
    if (!level || !botPlays) {
        error = "the game never opened a level with the player's runner";
        return false;
    }
    opening.underMenu.clear();
    opening.racing.clear();
    auto timed = [&](std::vector<double>& into) {
        const Clock::time_point start = Clock::now();
        engine.Tick(kStep);
        into.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    };
    for (int frame = 0; frame < static_cast<int>(1 / kStep); ++frame) timed(opening.underMenu);
    level->StartLevel();
    for (int frame = 0; frame < static_cast<int>(kWarmUp / kStep); ++frame) timed(opening.racing);
    return true;
}

void BM_RaceOpeningInTheGame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const engine::ProjectSettings project = Project();
    for (auto _ : state) {
        Opening fastest, run;
        double worstRun = 0;
        for (int i = 0; i < kOpeningRuns; ++i) {
            std::string error;
            if (!PlayOpening(project, run, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            worstRun = std::max(worstRun, LongestOverMedian(run.racing));
            KeepFastest(fastest.racing, run.racing);
            KeepFastest(fastest.underMenu, run.underMenu);
        }
        const auto longest = std::max_element(fastest.racing.begin(), fastest.racing.end());
        std::vector<double> sorted = fastest.racing;
        std::sort(sorted.begin(), sorted.end());
        state.counters["race_first5s_max_over_median"] = LongestOverMedian(fastest.racing);
        state.counters["race_first5s_longest_frame"] =
            static_cast<double>(longest - fastest.racing.begin() + 1);
        state.counters["race_first5s_median_us"] = 1e6 * sorted[sorted.size() / 2];
        state.counters["race_first5s_worst_run_max_over_median"] = worstRun;
        state.counters["under_menu_max_over_median"] = LongestOverMedian(fastest.underMenu);
    }
}
BENCHMARK(BM_RaceOpeningInTheGame)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a level's physical world keeps for the bare side.
enum class World {
    Level,      // every collider of the level that is not a runner: the track, the terrain,
                // the bumper posts and the trigger volumes, with no game code on any of them
    TrackOnly,  // the track's mesh alone
};

bool HasDynamicBody(const engine::SceneObject& object) {
    if (auto* body = object.GetComponent<engine::Rigidbody>(); body && !body->IsKinematic())
        return true;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (HasDynamicBody(object.ChildAt(i))) return true;
    }
    return false;
}

// Leaves the colliders and bodies of a subtree and turns off every other component: the
// volumes are still there for the physics to find, but no one hears of them.
void KeepOnlyPhysics(engine::SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        engine::Component& component = object.ComponentAt(i);
        const bool physical = dynamic_cast<engine::Collider*>(&component) ||
                              dynamic_cast<engine::Rigidbody*>(&component) ||
                              dynamic_cast<engine::Transform*>(&component);
        if (!physical) component.SetEnabled(false);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) KeepOnlyPhysics(object.ChildAt(i));
}

// The same level with nothing but 32 capsules, kept running along its track at the runners'
// speed: the physics step alone, with as many contacts.
void BarePhysics(benchmark::State& state, World world) {
    for (auto _ : state) {
        engine::Engine engine;
        engine::ApplyProject(engine, Project());
        engine::PhysicsWorld::Install(engine);
        engine::Scene& scene = *engine.Scenes().LoadScene("race");
        const engine::PathCreator* track = nullptr;
        for (std::size_t i = 0; i < scene.RootCount(); ++i) {
            engine::SceneObject& object = scene.RootAt(i);
            auto* path = object.GetComponent<engine::PathCreator>();
            const bool isTrack = path && object.GetComponentInChildren<engine::Collider>();
            if (isTrack && !track) track = path;
            const bool keep =
                world == World::Level
                    ? object.GetComponentInChildren<engine::Collider>() && !HasDynamicBody(object)
                    : isTrack && path == track;
            if (keep) {
                KeepOnlyPhysics(object);
            } else {
                object.SetActive(false);  // runners, spawners, standings, cameras, the HUD
            }
        }
        std::vector<engine::Rigidbody*> bodies;
        const int layer = engine::LayerMask::NameToLayer("Character");
        for (int i = 0; i < kRunners; ++i) {
            engine::SceneObject& object = scene.CreateObject("Capsule");
            object.SetActive(false);
            object.SetLayer(layer);
            object.GetTransform().SetPosition({-5.25f + 1.5f * static_cast<float>(i % 8), 1.05f,
                                               3.0f + 2.0f * static_cast<float>(i / 8)});
            auto& capsule = object.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(0.5f);
            capsule.SetHeight(2);
            auto& body = object.AddComponent<engine::Rigidbody>();
            body.SetConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                                engine::RigidbodyConstraints::FreezeRotationZ);
            object.SetActive(true);
            bodies.push_back(&body);
        }
        const engine::VertexPath& path = const_cast<engine::PathCreator*>(track)->Path();
        Frames steady;
        steady.seconds.reserve(2000);
        const int frames = static_cast<int>((kWarmUp + kMeasured) / kStep);
        for (int frame = 0; frame < frames; ++frame) {
            // Steering them along the track is not physics: it stays out of the measure.
            for (engine::Rigidbody* body : bodies) {
                const engine::Vector3 at = body->Position();
                engine::Vector3 along = path.GetDirection(path.GetClosestTimeOnPath(at),
                                                          engine::EndOfPathInstruction::Stop);
                along.y = 0;
                engine::Vector3 velocity = along.Normalized() * 10.0f;
                velocity.y = body->Velocity().y;
                body->SetVelocity(velocity);
            }
            const Allocations allocationsBefore = Allocations::Now();
            const Clock::time_point start = Clock::now();
            engine.Tick(kStep);
            const Clock::time_point end = Clock::now();
            if (frame * kStep > kWarmUp) {
                steady.seconds.push_back(std::chrono::duration<double>(end - start).count());
                steady.Count(Allocations::Now().Since(allocationsBefore));
            }
        }
        steady.Report(state, "");
        // The capsules must have raced on the track, not fallen through it.
        float progress = 0;
        for (engine::Rigidbody* body : bodies)
            progress += path.GetClosestDistanceAlongPath(body->Position());
        state.counters["mean_metres_along_track"] = progress / kRunners;
    }
}

void BM_BarePhysicsOfTheSameLevel(benchmark::State& state) {
    BarePhysics(state, World::Level);
}
BENCHMARK(BM_BarePhysicsOfTheSameLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BarePhysicsOfTheTrackAlone(benchmark::State& state) {
    BarePhysics(state, World::TrackOnly);
}
BENCHMARK(BM_BarePhysicsOfTheTrackAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
