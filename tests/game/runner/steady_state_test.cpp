// A race with everything this subsystem adds running at once: dressed runners with animated
// models, a player steered by a scripted finger through its input actions, dashes and jumps,
// stuns, boosters and lava. Once it has run a while, its frames and physics steps allocate
// nothing, neither on the heap nor in the physics library.

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "game/runner/booster.h"
#include "game/runner/inputs_controller.h"
#include "game/runner/lava.h"
#include "game/runner/moves_fixture.h"
#include "support/alloc_counter.h"

namespace {

using engine::Vector3;
using Quillfen::References::FloatReference;

class SteadyStateTest : public testing_support::MovesTest {};

TEST_F(SteadyStateTest, ARaceWithMovesHazardsAnimationAndInputAllocatesNothingOnceUnderWay) {
    engine::PathCreator& loop = CirclePath("loop", 40);
    const engine::VertexPath& path = loop.Path();
    for (float t : {0.2f, 0.45f, 0.7f, 0.95f}) {
        engine::SceneObject& pad = TriggerBox("booster", path.GetPointAtTime(t), {6, 1, 2});
        pad.GetTransform().SetRotation(path.GetRotation(t) * engine::Quaternion::Euler(-10, 0, 0));
        pad.AddComponent<Booster>().boostStrength = FloatReference(12.0f);
        engine::SceneObject& pit = TriggerBox("lava", path.GetPointAtTime(t + 0.1f), {12, 1, 3});
        pit.AddComponent<Lava>().minMaxHeightValues = {0.3f, 0.3f};
    }
    engine::ScriptedInput& finger =
        engine::InputSystem::Install(engine).AddSource<engine::ScriptedInput>();
    finger.PressAt(0, {640, 360});
    for (double at = 0.5; at < 30; at += 0.5)  // a tap every half second, a drag now and then
        finger.ReleaseAt(at, {640, 360}).PressAt(at, {640, 360}).MoveAt(at + 0.2, {700, 360});
    std::vector<CharacterController*> runners;
    for (int i = 0; i < 6; ++i) {
        const float t = 0.02f * static_cast<float>(i);
        const Vector3 position = path.GetPointAtTime(t) + Vector3{0, 1.05f, 0};
        const float heading =
            engine::Mathf::Rad2Deg * std::atan2(path.GetDirection(t).x, path.GetDirection(t).z);
        CharacterController& runner = Runner(("runner " + std::to_string(i)).c_str(), position,
                                             i % 2 == 0 ? CharacterController::SpecialMoves::Dash
                                                        : CharacterController::SpecialMoves::Jump,
                                             heading);
        runner.specialMoveStrength = FloatReference(i % 2 == 0 ? 6.0f : 300.0f);
        runners.push_back(&runner);
    }
    auto& input = runners[0]->Owner().AddComponent<engine::PlayerInput>();
    input.actions = &dynamic_cast<engine::InputActionMap&>(engine.Assets().Load("input/Runner"));
    runners[0]->Owner().AddComponent<InputsController>();
    MainCamera();
    int boosts = 0, specials = 0;
    for (CharacterController* runner : runners) {
        runner->OnBoost.AddListener([&] { ++boosts; });
        runner->OnSpecialMove.AddListener([&] { ++specials; });
    }
    Tick();
    for (std::size_t i = 1; i < runners.size(); ++i) runners[i]->Run(1);
    // The computer runners try their moves every half second too.
    const auto race = [&](float seconds) {
        for (int frame = 1; frame <= static_cast<int>(seconds / kStep + 0.5f); ++frame) {
            Tick();
            if (frame % 25 != 0) continue;
            for (std::size_t i = 1; i < runners.size(); ++i) runners[i]->SpecialMove();
        }
    };
    race(10);
    ASSERT_GT(boosts, 0);
    ASSERT_GT(specials, 0);

    const int boostsBefore = boosts, specialsBefore = specials;
    const long long before = AllocationCount();
    const std::int64_t nativeBefore = engine::PhysicsWorld::NativeAllocationCount();
    race(5);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(engine::PhysicsWorld::NativeAllocationCount() - nativeBefore, 0);
    EXPECT_GT(specials, specialsBefore) << "moves went on being made while it was counted";
    EXPECT_GE(boosts, boostsBefore);
}

}  // namespace
