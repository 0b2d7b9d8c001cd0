/*
 * Drives a runner's rigid body towards a target rotation and velocity, worked out afresh in each
 * physics step from what the commands stored. The targets come first, even for a locked or stunned
 * runner; then, unless it is locked, the availability of the special move is refreshed, and a
 * runner that is neither locked nor stunned gets its torque, its force and any armed move. The
 * path follower advances last, whatever the state. The dash search leaves its result in
 * dashTarget, which the markers and the dash itself read later. OnCreate has to find the sibling
 * components before any of this can work.
 */
#include "game/runner/character_controller.h"

#include <limits>

#include "engine/content/registration.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/layer_mask.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "framework/character/character_animation_controller.h"
#include "framework/character/ground_detector.h"
#include "game/runner/bumper.h"
#include "game/track/path_follower.h"

using engine::Quaternion;
using engine::Vector3;

void CharacterController::Run(float coefficient) {
    speedCoefficient = coefficient;
    running = true;
}

void CharacterController::Stop() {
    // This makes the target velocity zero, so the runner is braked by its velocity controller over
    // the following steps, not halted at once.
    running = false;
    HideTargetMarkers();
}

void CharacterController::SetDirection(Vector3 newDirection) {
    inputDirection = newDirection;
}

void CharacterController::OnCreate() {
    body = GetComponent<engine::Rigidbody>();
    trsf = GetTransform();
    groundDetector = GetComponent<Quillfen::Character::GroundDetector>();
    pathFollower = GetComponent<PathFollower>();
    animationController = GetComponent<Quillfen::Character::CharacterAnimationController>();
    bumper = GetComponent<Bumper>();
    // What a runner may have waiting at once (a dash's lock, a booster's, a stun), made room
    // for as the level loads: the first booster late in a race then allocates nothing.
    engine::RoutineScheduler& routines = GetEngine().Routines();
    routines.Reserve(Lock(0));
    routines.Reserve(Lock(0));
    routines.Reserve(Stunned(0));
}

void CharacterController::OnStart() {
    body->SetCenterOfMass(Vector3::Zero());
}

void CharacterController::OnEnable() {
    HideTargetMarkers();
}

void CharacterController::OnDisable() {
    HideTargetMarkers();
}

void CharacterController::OnPhysicsStep() {
    UpdateTargetDirection();
    UpdateTargetVelocity();
    // While locked, canDoSpecial keeps its last value. While stunned it is still refreshed, but
    // SpecialMove refuses to arm anything. A move armed before a lock or stun began stays armed
    // and is carried out once the runner is free again.
    if (!locked) {
        switch (specialMove) {
            case SpecialMoves::Dash:
                canDoSpecial = SearchDashTarget();
                break;
            case SpecialMoves::Jump:
                canDoSpecial = groundDetector->IsOnGround();
                break;
            case SpecialMoves::None:
                canDoSpecial = false;
                break;
        }
        if (!stunned) {
            ApplyTorque();
            ApplyVelocity();
            CarryOutSpecialMove();
        }
    }
    // Locked or stunned, the runner's progress along the track still counts.
    pathFollower->Advance(body->Velocity());
}

// Sets targetRotation a small way from the current rotation towards the desired heading. With 90
// degrees left to turn and a step of 0.02 s, the target lies 1.8 degrees ahead; it is worked out
// again from the body's real rotation in the next step.
void CharacterController::UpdateTargetDirection() {
    const Vector3 forward = trsf->Forward();
    Vector3 desired = forward;  // in the air without steering: keep the heading
    // Steering wins over the track, in the air too. The track's direction counts when there is no
    // steering, and then just on the ground and while the follower is on its path.
    if (inputDirection != Vector3::Zero()) {
        desired = inputDirection;
    } else if (pathFollower->FollowPath() && groundDetector->IsOnGround()) {
        desired = pathFollower->Direction();
    }
    // Opposite directions have a zero cross product, which counts as a turn to the right.
    const float angle = Vector3::SignedAngle(forward, desired, Vector3::Up());
    // A fraction of the remaining turn, about the body's own up axis; the PID closes the gap.
    targetRotation = body->Rotation() *
                     Quaternion::AngleAxis(angle * engine::Time::FixedDeltaTime(), Vector3::Up());
}

void CharacterController::UpdateTargetVelocity() {
    const Quillfen::Character::GroundDetector& ground = *groundDetector;
    // The last known normal serves while airborne.
    Vector3 direction =
        Vector3::ProjectOnPlane(trsf->Forward(), ground.GroundNormal()).Normalized();
    if (!ground.IsOnGround()) {
        // In the air the target follows the body's own climb or fall.
        direction.y += body->Velocity().Normalized().y;
        // Normalised again so that the added climb or fall changes the direction but not the
        // speed: (0, -1, 1) becomes about (0, -0.71, 0.71).
        direction = direction.Normalized();
    }
    // A ground speed of 10 with a coefficient of 0.5 gives 5; a stopped runner gets 0 whatever the
    // other values are.
    const float magnitude = (ground.IsOnGround() ? speed.Value() : airSpeed.Value()) *
                            speedCoefficient * (running ? 1.0f : 0.0f);
    targetVelocity = direction * magnitude;
}

// The rotation controller compares targetRotation with the body's rotation and fills in two
// torques. Both are scaled by the same factor, chosen by whether the runner is on the track path
// or on a shortcut.
void CharacterController::ApplyTorque() {
    Vector3 forwardTorque, upTorque;
    rotationPidController.Update(targetRotation, body->Rotation(), engine::Time::FixedDeltaTime(),
                                 forwardTorque, upTorque);
    const float factor =
        pathFollower->FollowPath() ? steeringSpeed.Value() : steeringSpeedOnShortcuts.Value();
    body->AddTorque(forwardTorque * factor);
    body->AddTorque(upTorque * factor);
}

void CharacterController::ApplyVelocity() {
    if (stunned) return;
    // Ground and air have separate controllers with their own tuning. This must be a reference:
    // updating a copy would lose whatever the controller keeps from one step to the next.
    auto& controller =
        groundDetector->IsOnGround() ? velocityPidController : airControlVelocityPidController;
    const Vector3 out =
        controller.Update(targetVelocity, body->Velocity(), engine::Time::FixedDeltaTime());
    // The controller's output is an acceleration.
    body->AddForce(out * body->Mass());
    pathFollower->Anticipate(targetVelocity.Magnitude());
}

// Finds the nearest grounded runner that is near enough and far enough ahead, stores it in
// dashTarget and returns whether there is one. It runs again in each unlocked step, so the target
// may change between arming the dash and carrying it out.
bool CharacterController::SearchDashTarget() {
    if (!groundDetector->IsOnGround()) {
        HideTargetMarkers();
        return false;  // the old target is kept, but no dash can be armed
    }
    // Cleared first, so that a runner which has moved out of reach does not stay the target.
    dashTarget.Reset();
    const Vector3 position = trsf->Position();
    const Vector3 forward = trsf->Forward();
    engine::Physics::OverlapSphere(position, detectionRadius, nearby_,
                                   engine::LayerMask::GetMask({"Character"}));
    float best = std::numeric_limits<float>::max();
    for (engine::Collider* collider : nearby_) {
        auto* other = collider->Owner().GetComponent<CharacterController>();
        // The sphere is centred on this runner, so its own collider can be among the results and
        // has to be skipped.
        if (!other || other == this || !other->groundDetector->IsOnGround()) continue;
        // With forward (0, 0, 1) and a threshold of 0.5, a runner offset by (3, 0, 0.4) is 0.4
        // ahead and skipped, while one at (3, 0, 4) is 4 ahead and competes with its distance of
        // 5.
        const Vector3 otherPosition = other->GetTransform().Position();
        // Not normalised: the threshold is a distance ahead along the runner's forward axis.
        if (Vector3::Dot(otherPosition - position, forward) < dashDirectionThreshold) continue;
        const float distance = Vector3::Distance(otherPosition, position);
        if (distance < best) {  // the first collider wins a tie
            best = distance;
            dashTarget = other->GetTransform();
        }
    }
    if (!dashTarget) HideTargetMarkers();
    return static_cast<bool>(dashTarget);
}

void CharacterController::OnAfterUpdate() {
    ShowTargetMarkers();
}

void CharacterController::ShowTargetMarkers() {
    // Returning here leaves the markers as they are; hiding them is the work of the search, Stop,
    // the dash, and enabling or disabling.
    if (!canDoSpecial || !dashTarget) return;
    const Vector3 target = dashTarget->Position();
    // Marker and arrow are handled separately, so a runner may have either, both or neither.
    if (engine::Transform* marker = dashTargetMarker.Get()) {
        marker->Owner().SetActive(true);
        marker->SetPosition(target);
    }
    if (engine::Transform* arrow = dashArrow.Get()) {
        arrow->Owner().SetActive(true);
        arrow->LookAt(target);
        // The arrow's length follows the distance within limits: 0.4 gives 1, 2.2 stays 2.2 and 8
        // gives 3.
        const float length =
            engine::Mathf::Clamp(Vector3::Distance(trsf->Position(), target), 1.0f, 3.0f);
        arrow->SetLocalScale({1, 1, length});
    }
}

void CharacterController::HideTargetMarkers() {
    if (engine::Transform* marker = dashTargetMarker.Get()) marker->Owner().SetActive(false);
    if (engine::Transform* arrow = dashArrow.Get()) arrow->Owner().SetActive(false);
}

ENGINE_REGISTER_ENUM(CharacterController::SpecialMoves, "SpecialMoves",
                     {{"None", CharacterController::SpecialMoves::None},
                      {"Jump", CharacterController::SpecialMoves::Jump},
                      {"Dash", CharacterController::SpecialMoves::Dash}});

ENGINE_REGISTER_TYPE(CharacterController, "CharacterController") {
    using C = CharacterController;
    // The authored fields are registered, the run-time state is not. Stun is listed twice: as a
    // method, and as the message that Bumper sends by the name "Stun", so the two strings must
    // stay the same.
    type.Field("speed", &C::speed)
        .Field("airSpeed", &C::airSpeed)
        .Field("steeringSpeed", &C::steeringSpeed)
        .Field("steeringSpeedOnShortcuts", &C::steeringSpeedOnShortcuts)
        .Field("velocityPidController", &C::velocityPidController)
        .Field("rotationPidController", &C::rotationPidController)
        .Field("airControlVelocityPidController", &C::airControlVelocityPidController)
        .Field("specialMove", &C::specialMove)
        .Field("specialMoveStrength", &C::specialMoveStrength)
        .Field("detectionRadius", &C::detectionRadius)
        .Field("dashDirectionThreshold", &C::dashDirectionThreshold)
        .Field("dashLockDuration", &C::dashLockDuration)
        .Field("dashTargetMarker", &C::dashTargetMarker)
        .Field("dashArrow", &C::dashArrow)
        .Field("stunDuration", &C::stunDuration)
        .Field("boostLockDuration", &C::boostLockDuration)
        .Field("OnSpecialMove", &C::OnSpecialMove)
        .Field("OnDashStart", &C::OnDashStart)
        .Field("OnDashOver", &C::OnDashOver)
        .Field("OnBoost", &C::OnBoost)
        .Method("Run", &C::Run)
        .Method("Stop", &C::Stop)
        .Method("SpecialMove", &C::SpecialMove)
        .Method("Stun", &C::Stun)
        .Method("Boost", &C::Boost)
        .Message("Stun", &C::Stun);
}
