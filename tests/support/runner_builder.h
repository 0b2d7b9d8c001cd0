#pragma once

// A runner built in code as the game's content authors one (capsule, upright body, ground ray,
// path follower, controller with tuned gains), shared by the game tests and the benchmarks.
// Header only: it names game classes, which the engine-level test support does not link.

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "framework/character/ground_detector.h"
#include "game/runner/character_controller.h"
#include "game/track/path_follower.h"
#include "game/track/path_sets.h"

namespace testing_support {

struct RunnerSetup {
    int characterLayer = 8;
    int groundLayer = 9;
    PathCreatorRuntimeSet* pathCreators = nullptr;
    VertexPathRuntimeSet* vertexPaths = nullptr;
    PathFollowerRuntimeSet* runners = nullptr;  // registered there when given
};

inline CharacterController& AddRunner(engine::Scene& scene, const RunnerSetup& setup,
                                      engine::Vector3 position, engine::Quaternion rotation,
                                      const char* name = "runner") {
    engine::SceneObject& object = scene.CreateObject(name);
    object.SetActive(false);  // links in place before anything is created or enabled
    object.SetLayer(setup.characterLayer);
    object.GetTransform().SetPositionAndRotation(position, rotation);
    auto& capsule = object.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(2);
    // Runners stay upright by their constraints; the controller only turns them about up.
    object.AddComponent<engine::Rigidbody>().SetConstraints(
        engine::RigidbodyConstraints::FreezeRotationX |
        engine::RigidbodyConstraints::FreezeRotationZ);
    auto& ground = object.AddComponent<Quillfen::Character::GroundDetector>();
    ground.groundLayer = 1 << setup.groundLayer;
    ground.onGroundDistance = 1.1f;
    auto& follower = object.AddComponent<PathFollower>();
    follower.pathCreators = setup.pathCreators;
    follower.paths = setup.vertexPaths;
    if (setup.runners)
        object.AddComponent<PathFollowerRuntimeSetRegisterer>().pathFollowerRuntimeSet =
            setup.runners;
    auto& runner = object.AddComponent<CharacterController>();
    using Quillfen::References::FloatReference;
    runner.speed = FloatReference(10.0f);
    runner.airSpeed = FloatReference(5.0f);
    runner.steeringSpeed = FloatReference(1.0f);
    runner.steeringSpeedOnShortcuts = FloatReference(0.5f);
    runner.velocityPidController.kP = 5;
    runner.velocityPidController.kI = 1;
    runner.velocityPidController.kD = 0;
    runner.airControlVelocityPidController = runner.velocityPidController;
    runner.rotationPidController.kP = 40;
    runner.rotationPidController.kI = 0;
    runner.rotationPidController.kD = 40;
    object.SetActive(true);
    return runner;
}

}  // namespace testing_support
