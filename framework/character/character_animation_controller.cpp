/*
 * Works out a runner's velocity from one of three sources and writes it to the animator after each
 * update. The physics step reads the body or takes a sample, the frame update may take one
 * instead, and a script can set the velocity directly; all of them write the same field, which
 * OnAfterUpdate reads. Grounding and jumps skip that path and reach the animator when they are
 * called. OnStart has to run first, as it finds the animator and hashes the parameter names.
 */
#include "framework/character/character_animation_controller.h"

#include "engine/animation/animator.h"
#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "framework/character/skin_selector.h"
#include "framework/common/execution_markers.h"

namespace Quillfen::Character {

using engine::Animator;
using engine::Vector3;

void CharacterAnimationController::OnStart() {
    body = GetComponent<engine::Rigidbody>();
    animator = Owner().GetComponentInChildren<Animator>();
    groundSpeedId = Animator::StringToHash(groundSpeedPropertyName);
    // Names are hashed once here instead of on every write. An id whose feature is switched off
    // stays 0, and the same flag guards its use later; turning a flag on after the start would
    // therefore write to parameter id 0.
    if (!isAlwaysGrounded) verticalSpeedId = Animator::StringToHash(verticalSpeedPropertyName);
    if (canFall) groundedId = Animator::StringToHash(groundedPropertyName);
    if (canJump) jumpId = Animator::StringToHash(jumpPropertyName);
    // Room for one more than are kept: a sample is appended before the oldest goes.
    positionDeltas.reserve(static_cast<std::size_t>(velocitySmoothingFrameCount) + 1);
    // Measured from where the runner starts, not from the origin: its first samples are its
    // first moves.
    previousPosition = GetTransform().Position();
}

void CharacterAnimationController::OnPhysicsStep() {
    if (velocitySource == VelocitySource::PhysicsBody) {
        // The body is dereferenced for this source only, so a runner using another source needs no
        // Rigidbody.
        velocity = body->Velocity();
    } else if (velocitySource == VelocitySource::Calculated &&
               updateFunction == UpdateFunction::EveryPhysicsStep) {
        // The step length has to match the callback: samples taken here are divided by the fixed
        // step, those in OnUpdate by the frame time. The two conditions exclude each other, so a
        // move is never sampled twice.
        Sample(engine::Time::FixedDeltaTime());
    }
}

void CharacterAnimationController::OnUpdate() {
    if (velocitySource == VelocitySource::Calculated &&
        updateFunction == UpdateFunction::EveryFrame)
        Sample(engine::Time::DeltaTime());
}

void CharacterAnimationController::Sample(float deltaTime) {
    // A paused frame moves nothing in no time: it says nothing of the speed.
    if (!(deltaTime > 0)) return;
    const Vector3 position = GetTransform().Position();
    // Each entry is a velocity, not a distance: a move of 0.1 within 0.02 seconds is stored as 5.
    positionDeltas.push_back((position - previousPosition) / deltaTime);
    // With the default count of 5, the sixth sample pushes out the first, and the average covers
    // the latest five.
    if (positionDeltas.size() > static_cast<std::size_t>(velocitySmoothingFrameCount))
        positionDeltas.erase(positionDeltas.begin());
    Vector3 sum;
    for (const Vector3& delta : positionDeltas) sum += delta;
    // Divided by the samples actually held, so the first few are not diluted by missing ones. The
    // push above guarantees at least one, provided the count is 1 or more.
    velocity = sum / static_cast<float>(positionDeltas.size());
    previousPosition = position;
}

void CharacterAnimationController::OnAfterUpdate() {
    const Vector3 horizontal{velocity.x, 0, velocity.z};
    // Height changes are left out of the ground speed. A velocity of (3, 5, 4) has a horizontal
    // length of 5, which a maxSpeed of 10 turns into 0.5. The result is not clamped, so a runner
    // faster than maxSpeed gives more than 1.
    animator->SetFloat(groundSpeedId, horizontal.Magnitude() / maxSpeed.Value());
    if (!isAlwaysGrounded) animator->SetFloat(verticalSpeedId, velocity.y);
}

void CharacterAnimationController::SetGrounded(bool isGrounded) {
    // Without canFall the parameter was never hashed, so the call is ignored and bindings may stay
    // in place.
    if (canFall) animator->SetBool(groundedId, isGrounded);
}

void CharacterAnimationController::Jump() {
    if (!canJump) return;
    animator->ResetTrigger(jumpId);
    animator->SetTrigger(jumpId);
}

using C = CharacterAnimationController;

// These names are registered separately from the enumerators, so a new source has to be added here
// too.
ENGINE_REGISTER_ENUM(C::VelocitySource, "VelocitySource",
                     {{"PhysicsBody", C::VelocitySource::PhysicsBody},
                      {"Calculated", C::VelocitySource::Calculated},
                      {"Script", C::VelocitySource::Script}});

ENGINE_REGISTER_ENUM(C::UpdateFunction, "UpdateFunction",
                     {{"EveryFrame", C::UpdateFunction::EveryFrame},
                      {"EveryPhysicsStep", C::UpdateFunction::EveryPhysicsStep}});

// Besides the fields, three methods are registered by name so that they can be bound; OnStart
// reads the property names, so they have to be set by then.
ENGINE_REGISTER_TYPE(CharacterAnimationController, "CharacterAnimationController") {
    type.With(CommonTools::ExecuteAfterAttribute(typeid(SkinSelector)))
        .Field("groundSpeedPropertyName", &C::groundSpeedPropertyName)
        .Field("maxSpeed", &C::maxSpeed)
        .Field("velocitySource", &C::velocitySource)
        .Field("velocitySmoothingFrameCount", &C::velocitySmoothingFrameCount)
        // An average of no samples is no speed at all.
        .With(engine::Range::From(1))
        .Field("updateFunction", &C::updateFunction)
        .Field("isAlwaysGrounded", &C::isAlwaysGrounded)
        .Field("verticalSpeedPropertyName", &C::verticalSpeedPropertyName)
        .Field("canFall", &C::canFall)
        .Field("groundedPropertyName", &C::groundedPropertyName)
        .Field("canJump", &C::canJump)
        .Field("jumpPropertyName", &C::jumpPropertyName)
        .Method("UpdateVelocity", &C::UpdateVelocity)
        .Method("SetGrounded", &C::SetGrounded)
        .Method("Jump", &C::Jump);
}

}  // namespace Quillfen::Character
