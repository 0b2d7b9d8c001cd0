#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/asset_database.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/track_fixture.h"
#include "support/runner_builder.h"

namespace testing_support {

// Runners dressed from the built-in content (skin, animator graph, input map) on a flat field
// of ground with a straight track path along +z, and helpers to read them.
class MovesTest : public TrackTest {
protected:
    static constexpr int kCharacter = 8;
    static constexpr int kGround = 9;
    static constexpr int kTrigger = 11;

    MovesTest() {
        std::array<std::string, 32> layers{};
        layers[0] = "Default";
        layers[kCharacter] = "Character";
        layers[kGround] = "Ground";
        layers[kTrigger] = "Trigger";
        engine.Layers().Set(layers);
        engine.Assets().SetContentRoot(BuiltInContent());
        StaticBox("field", {0, -0.5f, 0}, {400, 1, 400}, kGround);
        AddPath("track", {{0, 0, -100}, {0, 0, 200}});
    }

    CharacterController& Runner(
        const char* name, engine::Vector3 position,
        CharacterController::SpecialMoves move = CharacterController::SpecialMoves::Jump,
        float headingDegrees = 0) {
        RunnerSetup setup{kCharacter, kGround, &pathCreators, &vertexPaths, &runners};
        setup.skin = &engine.Assets().LoadTemplate("skins/Courier");
        CharacterController& runner = AddRunner(
            scene, setup, position, engine::Quaternion::Euler(0, headingDegrees, 0), name);
        runner.specialMove = move;
        return runner;
    }

    // A trigger box on the trigger layer, which meets the character layer only.
    engine::SceneObject& TriggerBox(const char* name, engine::Vector3 position,
                                    engine::Vector3 size) {
        engine::SceneObject& object = StaticBox(name, position, size, kTrigger);
        object.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
        for (int layer = 0; layer < 32; ++layer)
            world.SetLayerCollision(kTrigger, layer, layer == kCharacter);
        return object;
    }

    // The camera the player steers by.
    engine::SceneObject& MainCamera() {
        engine::SceneObject& camera = Create("Main Camera");
        camera.AddComponent<engine::Camera>();
        return camera;
    }

    static engine::Rigidbody& Body(const CharacterController& runner) {
        return *runner.GetComponent<engine::Rigidbody>();
    }
    // What the runner's model shows: its animator's state on the first layer.
    static std::string AnimatorState(const CharacterController& runner) {
        auto* animator = runner.Owner().GetComponentInChildren<engine::Animator>();
        return animator ? std::string(animator->GetCurrentAnimatorStateInfo(0).name) : "";
    }
};

}  // namespace testing_support
