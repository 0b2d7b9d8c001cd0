// One runner's control work of a physics step: a rotation update (two inner updates) and a
// velocity update, with gains read through shared-variable references as the runner reads its
// tuning. Reports the heap allocations per step (the goal is zero).

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/math/quaternion.h"
#include "framework/physics/rotation_pid_controller.h"
#include "framework/physics/vector3_pid_controller.h"
#include "framework/scriptable/references.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

void BM_RunnerControlStep(benchmark::State& state) {
    Quillfen::Variables::FloatVariable speed;
    speed.value = 8;
    const Quillfen::References::FloatReference speedReference{
        engine::Ref<Quillfen::Variables::FloatVariable>(speed)};
    Quillfen::Physics::PID::RotationPIDController rotation;
    Quillfen::Physics::PID::Vector3PIDController velocity;
    velocity.clampOutput = true;
    velocity.maxMagnitude = 20;

    Vector3 forwardTorque, upTorque, force;
    float heading = 0;
    const long long before = AllocationCount();
    long long steps = 0;
    for (auto _ : state) {
        heading += 0.5f;
        rotation.Update(Quaternion::Euler(0, heading, 0), Quaternion::Euler(0, heading - 3, 0),
                        0.02f, forwardTorque, upTorque);
        force = velocity.Update(Vector3{0, 0, speedReference.Value()}, Vector3{0, 0, 5}, 0.02f);
        benchmark::DoNotOptimize(forwardTorque);
        benchmark::DoNotOptimize(upTorque);
        benchmark::DoNotOptimize(force);
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_RunnerControlStep);

}  // namespace

BENCHMARK_MAIN();
