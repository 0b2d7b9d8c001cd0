// Steps 10, 100 and 1,000 capsule bodies on a static box floor for 60 simulated seconds at
// 50 Hz and reports simulated seconds per wall second and the heap allocations of a step, ours
// and the physics library's (the goal is zero for both). "Dropped" capsules fall, pile up and
// go to sleep; the late counters cover the second half minute, when they rest. "Driven" ones
// are pushed about like runners, each casting a ground ray and searching a sphere every step,
// so they never rest.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kSteps = 3000;       // 60 s at 50 Hz
constexpr int kWarmUpSteps = 100;  // pools and pair tables grow to their size

// Pushes its body round a circle and looks about as a runner does.
class Driver : public engine::Component {
public:
    void OnPhysicsStep() override {
        const float angle = phase + 0.02f * static_cast<float>(step++);
        body->AddForce({std::cos(angle) * 15, 0, std::sin(angle) * 15});
        engine::RaycastHit hit;
        engine::Physics::Raycast(body->Position(), engine::Vector3::Down(), hit, 3);
        engine::Physics::OverlapSphere(body->Position(), 2, near);
    }
    engine::Rigidbody* body = nullptr;
    std::vector<engine::Collider*> near;
    float phase = 0;
    int step = 0;
};

void BuildScene(engine::Scene& scene, int count, bool driven) {
    auto& floor = scene.CreateObject("floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        auto& runner = scene.CreateObject("capsule");
        runner.GetTransform().SetPosition({(i % side) * 1.5f - side * 0.75f, 1.2f + (i % 3) * 0.1f,
                                           (i / side) * 1.5f - side * 0.75f});
        runner.AddComponent<engine::CapsuleCollider>();
        auto& body = runner.AddComponent<engine::Rigidbody>();
        if (!driven) continue;
        body.SetConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                            engine::RigidbodyConstraints::FreezeRotationZ);
        auto& driver = runner.AddComponent<Driver>();
        driver.body = &body;
        driver.phase = static_cast<float>(i);
        driver.near.reserve(64);
    }
}

void RunCapsules(benchmark::State& state, bool driven) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Engine engine;
        engine::PhysicsWorld::Install(engine);
        engine::Scene& scene = engine.Scenes().CreateScene("Bench");
        BuildScene(scene, count, driven);
        for (int i = 0; i < kWarmUpSteps; ++i) engine.Tick(kStep);

        // The whole minute, and its second half apart: a dropped heap has settled by then.
        const long long allocations = AllocationCount();
        const std::int64_t native = engine::PhysicsWorld::NativeAllocationCount();
        long long halfAllocations = 0;
        std::int64_t halfNative = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            if (i == kSteps / 2) {
                halfAllocations = AllocationCount();
                halfNative = engine::PhysicsWorld::NativeAllocationCount();
            }
            engine.Tick(kStep);
        }
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        const long long ours = AllocationCount() - allocations;
        const long long oursLater = AllocationCount() - halfAllocations;
        const std::int64_t library = engine::PhysicsWorld::NativeAllocationCount() - native;
        const std::int64_t libraryLater =
            engine::PhysicsWorld::NativeAllocationCount() - halfNative;

        state.counters["sim_s_per_wall_s"] = kSteps * kStep / wall.count();
        state.counters["allocs_per_step"] = static_cast<double>(ours) / kSteps;
        state.counters["native_allocs_per_step"] = static_cast<double>(library) / kSteps;
        state.counters["late_allocs_per_step"] = static_cast<double>(oursLater) / (kSteps / 2);
        state.counters["late_native_allocs_per_step"] =
            static_cast<double>(libraryLater) / (kSteps / 2);
        state.counters["bodies"] = count;
    }
}

void BM_DroppedCapsules(benchmark::State& state) {
    RunCapsules(state, false);
}
void BM_DrivenCapsules(benchmark::State& state) {
    RunCapsules(state, true);
}

BENCHMARK(BM_DroppedCapsules)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrivenCapsules)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
