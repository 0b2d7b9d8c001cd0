/*
 * Steps rigid bodies and checks two promises of the physics world: that it repeats itself exactly,
 * and that it stops taking memory once warmed up. The first test runs the same scene in two
 * engines, one after the other, and compares a hash of the final poses. The second drives runners
 * around a trigger zone with queries in between, and reads the allocation counters only after a
 * warm-up.
 */
#include <bit>
#include <cstdint>

#include "engine/core/transform.h"
#include "support/alloc_counter.h"
#include "support/physics_fixture.h"

namespace {

using engine::Rigidbody;
using engine::Vector3;

// Boxes, balls and capsules dropped in a heap on a floor, some pushed about, a trigger zone
// in the middle. Returns a hash of every body's final pose.
std::uint64_t RunHeap() {
    engine::Engine engine;
    engine::Scene& scene = engine.Scenes().CreateScene("Heap");
    engine::PhysicsWorld::Install(engine);
    auto& floor = scene.CreateObject("floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().SetSize({20, 1, 20});
    auto& zone = scene.CreateObject("zone");
    zone.GetTransform().SetPosition({0, 1, 0});
    zone.AddComponent<engine::BoxCollider>().SetIsTrigger(true);

    // The scene keeps the bodies; these pointers fix the order in which they are pushed and
    // hashed, which has to be the same in both runs.
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 24; ++i) {
        auto& object = scene.CreateObject("piece");
        object.GetTransform().SetPosition({(i % 4) * 0.7f - 1, 1 + i * 0.6f, (i % 3) * 0.5f});
        object.GetTransform().SetRotation(engine::Quaternion::Euler(i * 17.0f, i * 31.0f, 0));
        switch (i % 3) {
            case 0:
                object.AddComponent<engine::BoxCollider>().SetSize({0.6f, 0.4f, 0.8f});
                break;
            case 1:
                object.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
                break;
            default:
                object.AddComponent<engine::CapsuleCollider>().SetHeight(1.2f);
                break;
        }
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(1.0f + (i % 5));
        bodies.push_back(&body);
    }
    for (int step = 0; step < 300; ++step) {
        // Division and remainder run left to right, so steps 0, 20, 40 up to 280 push bodies 0, 1,
        // 2 up to 14, one push each.
        if (step % 20 == 0)
            bodies[step / 20 % bodies.size()]->AddForce({3, 5, -2}, engine::ForceMode::Impulse);
        engine.Tick(0.02f);
    }
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // Hashes the bits and not the number, so even a difference in the last place, or 0 against -0,
    // changes the result.
    auto mix = [&](float value) {
        hash = (hash ^ std::bit_cast<std::uint32_t>(value)) * 0x100000001B3ull;
    };
    for (Rigidbody* body : bodies) {
        const Vector3 p = body->Position();
        const engine::Quaternion q = body->Rotation();
        for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(value);
    }
    return hash;
}

TEST(PhysicsDeterminismTest, TheSameSceneEndsTheSameBitForBit) {
    const std::uint64_t first = RunHeap();
    EXPECT_EQ(RunHeap(), first);
}

class PhysicsAllocationTest : public testing_support::PhysicsTest {};

TEST_F(PhysicsAllocationTest, SteadyStepsAllocateNothing) {
    StaticBox("floor", {0, -0.5f, 0}, {40, 1, 40});
    auto& zone = StaticBox("zone", {0, 0.5f, 0}, {4, 1, 4});
    zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 30; ++i) {
        auto& object = Create("runner");
        object.GetTransform().SetPosition({(i % 6) * 2.0f - 5, 1, (i / 6) * 2.0f - 5});
        object.AddComponent<engine::CapsuleCollider>();
        bodies.push_back(&object.AddComponent<Rigidbody>());
    }
    // Kept outside the lambda so that the list's storage is reused from frame to frame; a fresh
    // vector would allocate again.
    std::vector<engine::Collider*> near;
    engine::RaycastHit hit;
    int frame = 0;
    auto drive = [&] {
        // Runners circle about, so pairs and trigger entries keep changing.
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            // The push turns by 0.05 radians a frame, a full circle in about 126 frames, so the
            // 200 frames of warm-up take each runner through all directions before the counting
            // starts.
            const float angle = 0.05f * static_cast<float>(frame + 7 * i);
            bodies[i]->AddForce({std::cos(angle) * 20, 0, std::sin(angle) * 20});
            engine::Physics::Raycast(bodies[i]->Position(), Vector3::Down(), hit, 5);
            engine::Physics::OverlapSphere(bodies[i]->Position(), 3, near);
        }
        Tick(kStep);
        ++frame;
    };
    for (int i = 0; i < 200; ++i) drive();  // pools and pair tables grow to their size
    const long long before = AllocationCount();
    const std::int64_t nativeBefore = engine::PhysicsWorld::NativeAllocationCount();
    for (int i = 0; i < 100; ++i) drive();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(engine::PhysicsWorld::NativeAllocationCount() - nativeBefore, 0);
}

}  // namespace
