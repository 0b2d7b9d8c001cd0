#pragma once

// A runner built in code as the game's content authors one (capsule, upright body, ground ray,
// path follower, controller with tuned gains), shared by the game tests and the benchmarks.
// Header only: it names game classes, which the engine-level test support does not link.

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "framework/character/character_animation_controller.h"
#include "framework/character/ground_detector.h"
#include "framework/character/skin_selector.h"
#include "game/runner/bumper.h"
#include "game/runner/character_controller.h"
#include "game/runner/killable.h"
#include "game/runner/stun_animation.h"
#include "game/track/path_follower.h"
#include "game/track/path_sets.h"

namespace testing_support {

// The repository's own content: $QUILLFEN_CONTENT_DIR (which the test runner sets), else the
// content folder beside the tests.
inline std::filesystem::path BuiltInContent() {
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";
}

struct RunnerSetup {
    int characterLayer = 8;
    int groundLayer = 9;
    PathCreatorRuntimeSet* pathCreators = nullptr;
    VertexPathRuntimeSet* vertexPaths = nullptr;
    PathFollowerRuntimeSet* runners = nullptr;  // registered there when given
    // A skin template ("skins/Courier" of the built-in content) dresses the runner as the game's
    // content does: the model and its animator under a skin selector, the animation controller
    // fed by the body and the ground, the stun animation, a bumper and a killable. Without one
    // it is the bare runner of locomotion.
    engine::SceneObject* skin = nullptr;
};

// The parts a dressed runner adds to a bare one.
inline void Dress(engine::SceneObject& object, engine::SceneObject& skin) {
    auto& animation = object.AddComponent<Quillfen::Character::CharacterAnimationController>();
    animation.maxSpeed = Quillfen::References::FloatReference(10.0f);
    engine::Ref<Quillfen::Character::CharacterAnimationController> fed(animation);
    auto& ground = *object.GetComponent<Quillfen::Character::GroundDetector>();
    ground.GroundHit.AddListener([fed] { fed->SetGrounded(true); });
    ground.GroundLeft.AddListener([fed] { fed->SetGrounded(false); });
    object.AddComponent<StunAnimation>();
    object.AddComponent<Bumper>();
    object.AddComponent<Killable>();
    engine::SceneObject& selector = object.GetScene().CreateObject("Skin", &object.GetTransform());
    selector.AddComponent<Quillfen::Character::SkinSelector>().skin = skin;
}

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
    if (setup.skin) Dress(object, *setup.skin);
    object.SetActive(true);
    return runner;
}

}  // namespace testing_support
