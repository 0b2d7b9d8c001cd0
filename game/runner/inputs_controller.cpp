/*
 * Turns the player's "Run" and "Turn" actions into commands for the CharacterController on the
 * same object. Listeners added while the component is enabled start and stop the run and store the
 * turn value, and the physics step converts that value into a world direction relative to the
 * camera. The siblings are looked up at creation because enabling already needs the PlayerInput;
 * the camera is looked up at start and used from the first turning step.
 */
#include "game/runner/inputs_controller.h"

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "game/runner/character_controller.h"

using engine::InputAction;
using engine::Vector3;

namespace {

constexpr const char* kRun = "Run";
constexpr const char* kTurn = "Turn";

// The action the controller needs, which the player's action map must have.
InputAction& Action(engine::PlayerInput& input, const char* name) {
    // A missing action throws as the controller is enabled, instead of leaving a runner that
    // silently ignores the player.
    if (InputAction* action = input.FindAction(name)) return *action;
    throw engine::NullReferenceError(std::string("the action map of the player input has no '") +
                                     name + "' action");
}

}  // namespace

engine::Transform* MainCameraTransform(engine::EngineCore& engine) {
    engine::Camera* camera = engine::Camera::MainOf(engine);
    return camera ? &camera->GetTransform() : nullptr;
}

void InputsController::OnCreate() {
    playerInput = GetComponent<engine::PlayerInput>();
    characterController = GetComponent<CharacterController>();
}

void InputsController::OnStart() {
    cameraTransform = MainCameraTransform(GetEngine());
}

void InputsController::OnEnable() {
    InputAction& run = Action(*playerInput, kRun);
    InputAction& turn = Action(*playerInput, kTurn);
    // The listeners capture this, so their ids are kept for OnDisable to remove exactly these.
    // Started and Performed share a handler, which may therefore run twice for one press; the
    // second call just sets the same state again.
    runStarted_ = run.Started.AddListener([this](const InputAction& a) { OnRun(a); });
    runPerformed_ = run.Performed.AddListener([this](const InputAction& a) { OnRun(a); });
    runCanceled_ = run.Canceled.AddListener([this](const InputAction& a) { OnStop(a); });
    turnStarted_ = turn.Started.AddListener([this](const InputAction& a) { OnTurn(a); });
    turnPerformed_ = turn.Performed.AddListener([this](const InputAction& a) { OnTurn(a); });
    turnCanceled_ = turn.Canceled.AddListener([this](const InputAction& a) { OnStopTurn(a); });
}

void InputsController::OnDisable() {
    engine::PlayerInput* input = playerInput.Get();
    if (!input) return;  // gone first: its actions went with it
    // Looked up with FindAction and not Action, so a missing action is passed over here instead of
    // throwing.
    if (InputAction* run = input->FindAction(kRun)) {
        run->Started.RemoveListener(runStarted_);
        run->Performed.RemoveListener(runPerformed_);
        run->Canceled.RemoveListener(runCanceled_);
    }
    if (InputAction* turn = input->FindAction(kTurn)) {
        turn->Started.RemoveListener(turnStarted_);
        turn->Performed.RemoveListener(turnPerformed_);
        turn->Canceled.RemoveListener(turnCanceled_);
    }
}

void InputsController::OnRun(const InputAction&) {
    isRunning = true;
    startPointerPosition = engine::Input::PointerPosition();
    characterController->Run(1);
}

void InputsController::OnStop(const InputAction&) {
    isRunning = false;
    characterController->Stop();
    // Works after Stop because Stop leaves canDoSpecial and dashTarget alone: a move that was
    // available while running can still be armed.
    characterController->SpecialMove();
}

void InputsController::OnTurn(const InputAction& action) {
    isTurning = true;
    // Just stored here; OnPhysicsStep applies it, so a finger held still keeps steering by the
    // camera's current view.
    turnInputValue = action.ReadFloat();
}

void InputsController::OnStopTurn(const InputAction&) {
    turnInputValue = 0;
    isTurning = false;
    // Zero hands the heading back to the track. It has to be sent here, since OnPhysicsStep writes
    // nothing once isTurning is false.
    characterController->SetDirection(Vector3::Zero());
}

void InputsController::OnPhysicsStep() {
    if (!isTurning) return;
    Vector3 flat = cameraTransform->Forward();
    flat.y = 0;
    flat = flat.Normalized();  // a camera looking straight down gives zero: no steering
    // Not clamped: a value beyond ±1 turns beyond the range in proportion.
    const float angle = turnInputValue * maxTurnAngle;
    // A turn value of 0.5 with a maxTurnAngle of 90 gives 45 degrees, which takes a camera forward
    // of (0, 0, 1) to about (0.71, 0, 0.71).
    characterController->SetDirection(engine::Quaternion::AngleAxis(angle, Vector3::Up()) * flat);
}

ENGINE_REGISTER_TYPE(InputsController, "InputsController") {
    type.Field("maxTurnAngle", &InputsController::maxTurnAngle).With(engine::Range::From(0, 360));
}
