#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"

namespace engine {
class InputAction;
class PlayerInput;
class Transform;
}  // namespace engine
class CharacterController;

// The player's touch, turned into commands for the player's runner: holding a finger down runs
// ("Run" begins), dragging sideways steers relative to the camera's view ("Turn", -1 to 1, maps
// onto ±maxTurnAngle degrees from the camera's horizontal forward), and lifting the finger stops
// the runner and fires its special move. It needs a PlayerInput and a CharacterController on its
// own object, and the scene's main camera.
class InputsController : public engine::Component {
public:
    float maxTurnAngle = 90;  // degrees, within 0 to 360

    // Found at run time; kept for inspection.
    engine::Ref<engine::PlayerInput> playerInput;
    engine::Ref<CharacterController> characterController;
    engine::Ref<engine::Transform> cameraTransform;
    bool isRunning = false;
    engine::Vector2 startPointerPosition;
    bool isTurning = false;
    float turnInputValue = 0;

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    // While turning, the steering direction is written once a physics step.
    void OnPhysicsStep() override;

private:
    void OnRun(const engine::InputAction& action);
    void OnStop(const engine::InputAction& action);
    void OnTurn(const engine::InputAction& action);
    void OnStopTurn(const engine::InputAction& action);

    engine::ListenerId runStarted_, runPerformed_, runCanceled_;
    engine::ListenerId turnStarted_, turnPerformed_, turnCanceled_;
};

// The transform of the main camera (engine::Camera::MainOf), which the virtual cameras' brain
// moves; null when there is none.
engine::Transform* MainCameraTransform(engine::EngineCore& engine);
