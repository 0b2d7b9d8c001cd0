// The special moves, stun, lock and boost of CharacterController; its locomotion is in
// character_controller.cpp.

#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "framework/character/character_animation_controller.h"
#include "game/runner/bumper.h"
#include "game/runner/character_controller.h"

using engine::Quaternion;
using engine::Vector3;

void CharacterController::SpecialMove() {
    if (canDoSpecial && !stunned) special = true;
}

void CharacterController::Stun() {
    if (locked || stunned) return;
    StartRoutine(Stunned(stunDuration));
}

void CharacterController::Boost(Vector3 boost) {
    body->SetVelocity(boost);
    OnBoost.Invoke();
    StartRoutine(Lock(boostLockDuration));
}

void CharacterController::CarryOutSpecialMove() {
    if (!special) return;
    switch (specialMove) {
        case SpecialMoves::None:
            return;
        case SpecialMoves::Jump:
            Jump();
            return;
        case SpecialMoves::Dash:
            Dash();
            return;
    }
}

void CharacterController::Jump() {
    // One step of continuous force: the upward velocity grows by strength × the fixed step.
    body->AddForce(Vector3::Up() * specialMoveStrength.Value() * body->Mass());
    animationController->Jump();
    special = false;
    OnSpecialMove.Invoke();
}

void CharacterController::Dash() {
    special = false;
    engine::Transform* target = dashTarget.Get();
    if (!target) return;  // armed while a target existed, lost since
    HideTargetMarkers();
    const Vector3 direction = (target->Position() - trsf->Position()).Normalized();
    // The runner turns about the vertical only: its body cannot roll or pitch back, so facing a
    // target above or below it would leave it tilted for the rest of the race. The dash itself
    // still heads straight at the target.
    const Vector3 across{direction.x, 0, direction.z};
    if (across.SqrMagnitude() > 1e-8f)
        targetRotation = Quaternion::LookRotation(across.Normalized(), Vector3::Up());
    body->MoveRotation(targetRotation);  // faces the target at once, not through the PID
    body->AddForce(direction * specialMoveStrength.Value(), engine::ForceMode::VelocityChange);
    bumper->Bump(&target->Owner());
    StartRoutine(Lock(dashLockDuration));
    OnSpecialMove.Invoke();  // after OnDashStart, which the lock's first step invoked
}

engine::Routine CharacterController::Lock(float duration) {
    // The dash events belong to the lock: a boost locks a dashing runner with them too.
    if (specialMove == SpecialMoves::Dash) OnDashStart.Invoke();
    locked = true;
    co_await engine::WaitForSeconds(duration);
    // Locks are not counted: the first to end unlocks the runner.
    locked = false;
    if (specialMove == SpecialMoves::Dash) OnDashOver.Invoke();
}

engine::Routine CharacterController::Stunned(float duration) {
    stunned = true;
    co_await engine::WaitForSeconds(duration);
    stunned = false;
}
