// A race frame of the whole game with 32 runners (the level's eight and copies of its first
// computer runner; physics, the bot, the runners' AI, their animators, the standings), against
// the bare physics of 32 capsules on the same level, side by side in one run: the level's
// physical world as the runners meet it (its track, its terrain, its bumper posts and its
// trigger volumes, with no game code on any of them), and for scale the track's mesh alone.
// Each frame holds exactly one physics step. All are measured over the same stretch of the
// race, after its first five seconds, and report the mean and longest frame and the heap
// allocations a frame: ours, which a steady frame must not make (the benchmark fails if one
// does), and Bullet's own beside them. The first five seconds are measured apart: the longest
// frame there against the median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "alloc_counter.h"
#include "app/headless_race.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/path_creator.h"

namespace {

constexpr int kRunners = 32;
constexpr float kStep = 0.02f;  // the project's fixed step: one physics step a frame
constexpr double kWarmUp = 5, kMeasured = 20;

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

void BM_FullGameRaceFrame(benchmark::State& state) {
    for (auto _ : state) {
        Frames opening, steady;
        opening.seconds.reserve(1000);
        steady.seconds.reserve(2000);
        quillrun::RaceSetup setup;
        setup.project = Project();
        setup.scene = "race";
        setup.bot = true;
        setup.runners = kRunners;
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
        std::vector<double> first = opening.seconds;
        std::sort(first.begin(), first.end());
        state.counters["first5s_max_over_median"] = first.back() / first[first.size() / 2];
        state.counters["first5s_longest_frame"] =
            static_cast<double>(std::max_element(opening.seconds.begin(), opening.seconds.end()) -
                                opening.seconds.begin() + 1);
        state.counters["runners"] = static_cast<double>(race.runners.size());
    }
}
BENCHMARK(BM_FullGameRaceFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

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
            const bool keep = world == World::Level
                                  ? object.GetComponentInChildren<engine::Collider>() &&
                                        !HasDynamicBody(object)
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
