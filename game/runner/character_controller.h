#pragma once

#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "framework/character/ground_detector.h"
#include "framework/physics/rotation_pid_controller.h"
#include "framework/physics/vector3_pid_controller.h"
#include "framework/scriptable/references.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine
namespace Quillfen::Character {
class CharacterAnimationController;
}
class Bumper;
class PathFollower;

// The runner controller, the same for the player and every computer runner; only the source of
// its commands differs. A runner is a rigid body that is never positioned directly: every
// physics step the controller works out a target heading and a target velocity from the
// steering direction, the track direction under the runner and the ground, drives the body
// towards them through its PID controllers, and then advances the runner's path follower by the
// body's real velocity. Commands only set fields that the next physics step reads.
//
// Each runner has one special move: a jump, or a dash at the nearest grounded runner ahead,
// which knocks that runner away with this runner's Bumper and stuns it. SpecialMove arms it and
// the next physics step carries it out. A lock (after a dash or a boost) and a stun (after being
// hit) suspend the runner's own control for a while; both are waiting routines in game time.
class CharacterController : public engine::Component {
public:
    enum class SpecialMoves { None = 0, Jump = 1, Dash = 2 };

    // Authored.
    Quillfen::References::FloatReference speed;
    Quillfen::References::FloatReference airSpeed;
    Quillfen::References::FloatReference steeringSpeed;  // torque factor on the track path
    Quillfen::References::FloatReference steeringSpeedOnShortcuts;  // and off it
    Quillfen::Physics::PID::Vector3PIDController velocityPidController;
    Quillfen::Physics::PID::RotationPIDController rotationPidController;
    Quillfen::Physics::PID::Vector3PIDController airControlVelocityPidController;
    SpecialMoves specialMove = SpecialMoves::Jump;
    Quillfen::References::FloatReference specialMoveStrength;
    float detectionRadius = 5;
    float dashDirectionThreshold = 0;  // within -1 to 1
    float dashLockDuration = 0.5f;
    engine::Ref<engine::Transform> dashTargetMarker;
    engine::Ref<engine::Transform> dashArrow;
    float stunDuration = 0.5f;
    float boostLockDuration = 0.5f;
    engine::BindableEvent<> OnSpecialMove;
    engine::BindableEvent<> OnDashStart;
    engine::BindableEvent<> OnDashOver;
    engine::BindableEvent<> OnBoost;

    // Run-time state.
    engine::Vector3 inputDirection;  // zero: follow the track
    engine::Quaternion targetRotation = engine::Quaternion::Identity();
    engine::Vector3 targetVelocity;
    bool running = false;
    float speedCoefficient = 1;
    bool canDoSpecial = false;
    bool special = false;
    bool locked = false;
    bool stunned = false;
    engine::Ref<engine::Transform> dashTarget;

    // Commands, each read by the next physics step.
    void Run(float coefficient);
    void Stop();
    void SetDirection(engine::Vector3 newDirection);
    // Arms the special move when it is available and the runner is not stunned.
    void SpecialMove();
    // Starts a stun unless the runner is locked or stunned already. Also the message "Stun".
    void Stun();
    // Replaces the body's velocity, invokes OnBoost and locks the runner; accepted in any state.
    void Boost(engine::Vector3 boost);

    Quillfen::Character::GroundDetector* GroundDetector() const { return groundDetector.Get(); }

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPhysicsStep() override;
    void OnAfterUpdate() override;

private:
    void UpdateTargetDirection();
    void UpdateTargetVelocity();
    void ApplyTorque();
    void ApplyVelocity();
    bool SearchDashTarget();
    void ShowTargetMarkers();
    void HideTargetMarkers();
    void CarryOutSpecialMove();
    void Jump();
    void Dash();
    engine::Routine Lock(float duration);
    engine::Routine Stunned(float duration);

    // Siblings found at creation.
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<engine::Transform> trsf;
    engine::Ref<Quillfen::Character::GroundDetector> groundDetector;
    engine::Ref<PathFollower> pathFollower;
    engine::Ref<Quillfen::Character::CharacterAnimationController> animationController;
    engine::Ref<Bumper> bumper;

    std::vector<engine::Collider*> nearby_;  // reused by the dash target search
};
