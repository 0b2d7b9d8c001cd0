/*
 * Launches a runner that enters the trigger by giving CharacterController::Boost a velocity along
 * the booster's forward axis, and previews that launch in the editor. The drawing compares the
 * current pose and strength with those the preview was last simulated for, and simulates again on
 * a difference or when no positions are held. The simulation records pose and strength, throws a
 * temporary ball through the physics world and leaves its positions for the drawing to join up.
 */
#include "game/runner/booster.h"

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/debug_draw.h"
#include "game/runner/character_controller.h"

using engine::Vector3;

namespace {
// The preview's ball: heavy enough that nothing it meets on the way deflects it much.
constexpr float kPreviewMass = 50;
}  // namespace

void Booster::OnTriggerEnter(engine::Collider& other) {
    auto* runner = other.Owner().GetComponent<CharacterController>();
    if (!runner) return;  // a loose prop
    // The product is a velocity, not a force: a strength of 20 sends the runner off at 20 units a
    // second, however fast it arrived.
    runner->Boost(GetTransform().Forward() * boostStrength.Value());
}

void Booster::OnDrawGizmosSelected() {
    const engine::Transform& transform = GetTransform();
    if (transform.Position() != previousPosition || transform.Rotation() != previousRotation ||
        boostStrength.Value() != previousStrength || simulation.empty())
        SimulateTrajectory();
    // Starts at 1 because each line joins a point to the one before it: 100 points give 99 lines,
    // and one point or none draws nothing.
    for (std::size_t i = 1; i < simulation.size(); ++i)
        engine::Debug::DrawLine(simulation[i - 1], simulation[i], engine::Color::Blue());
}

void Booster::SimulateTrajectory() {
    const engine::Transform& transform = GetTransform();
    // Recorded with the simulation, so that the next drawing finds them equal and reuses the
    // positions.
    previousPosition = transform.Position();
    previousRotation = transform.Rotation();
    previousStrength = boostStrength.Value();

    engine::SceneObject& ball = Owner().GetScene().CreateObject("Booster Preview");
    ball.GetTransform().SetPosition(previousPosition + Vector3::Up());
    ball.AddComponent<engine::SphereCollider>();
    auto& body = ball.AddComponent<engine::Rigidbody>();
    body.SetMass(kPreviewMass);
    body.SetVelocity(transform.Forward() * previousStrength);

    simulation.clear();
    const bool automatic = engine::Physics::AutoSimulation();
    // Off for the loop, so that the explicit Simulate calls are what moves the world.
    engine::Physics::SetAutoSimulation(false);
    const float step = engine::Time::FixedDeltaTime();
    for (int i = 0; i < stepCount; ++i) {
        // Taken before the step, so the first point is the ball's start and the result of the last
        // step is not recorded.
        simulation.push_back(ball.GetTransform().Position());
        engine::Physics::Simulate(step);
    }
    // As it was: a tool that had turned the simulation off keeps it off.
    engine::Physics::SetAutoSimulation(automatic);
    engine::DestroyImmediate(ball);
}

ENGINE_REGISTER_TYPE(Booster, "Booster") {
    type.Field("boostStrength", &Booster::boostStrength)
        .Field("stepCount", &Booster::stepCount)
        .With(engine::Range::From(0))
        .Field("previousPosition", &Booster::previousPosition)
        .Field("previousRotation", &Booster::previousRotation)
        .Field("previousStrength", &Booster::previousStrength)
        .Field("simulation", &Booster::simulation);
}
