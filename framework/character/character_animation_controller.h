#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"
#include "framework/scriptable/references.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace Quillfen::Character {

// Feeds a runner's animator (the first one on its object or below, where its model is) with the
// runner's horizontal speed over maxSpeed, its vertical velocity, its grounding and its jumps,
// through animator parameters named in its fields. It runs after the skin selector, so the model
// and its animator exist when it looks for them.
class CharacterAnimationController : public engine::Component {
public:
    enum class VelocitySource { PhysicsBody = 0, Calculated = 1, Script = 2 };
    enum class UpdateFunction { EveryFrame = 0, EveryPhysicsStep = 1 };

    // Authored.
    std::string groundSpeedPropertyName = "Normalized Speed";
    References::FloatReference maxSpeed;
    VelocitySource velocitySource = VelocitySource::PhysicsBody;
    int velocitySmoothingFrameCount = 5;
    UpdateFunction updateFunction = UpdateFunction::EveryFrame;
    bool isAlwaysGrounded = false;
    std::string verticalSpeedPropertyName = "Vertical Velocity";
    bool canFall = true;
    std::string groundedPropertyName = "Grounded";
    bool canJump = true;
    std::string jumpPropertyName = "Jump";

    // For the Script source.
    void UpdateVelocity(engine::Vector3 newVelocity) { velocity = newVelocity; }
    // Meant for authored bindings (the ground detector's GroundHit and GroundLeft).
    void SetGrounded(bool isGrounded);
    // Resets the trigger before setting it, so that one still pending from an earlier jump does
    // not stack.
    void Jump();

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnUpdate() override;
    void OnAfterUpdate() override;

private:
    void Sample(float deltaTime);

    engine::Ref<engine::Rigidbody> body;
    engine::Ref<engine::Animator> animator;
    engine::Vector3 velocity;
    engine::Vector3 previousPosition;
    std::vector<engine::Vector3> positionDeltas;
    int groundSpeedId = 0, verticalSpeedId = 0, groundedId = 0, jumpId = 0;
};

}  // namespace Quillfen::Character
