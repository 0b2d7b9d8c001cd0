#include "framework/physics/rotation_pid_controller.h"

#include "engine/content/registration.h"

namespace Quillfen::Physics::PID {

namespace {

void CopyGains(const RotationPIDController& from, Vector3PIDController& to) {
    to.kP = from.kP;
    to.kI = from.kI;
    to.kD = from.kD;
}

}  // namespace

void RotationPIDController::Update(engine::Quaternion setPoint, engine::Quaternion feedback,
                                   float deltaTime, engine::Vector3& forwardTorque,
                                   engine::Vector3& upTorque) {
    CopyGains(*this, forwardController);
    CopyGains(*this, upController);

    const engine::Vector3 targetForward = setPoint * engine::Vector3::Forward();
    const engine::Vector3 currentForward = feedback * engine::Vector3::Forward();
    const engine::Vector3 targetUp = setPoint * engine::Vector3::Up();
    const engine::Vector3 currentUp = feedback * engine::Vector3::Up();

    // With a zero set point the error is cross(current, target): the axis about which turning
    // brings the current axis toward the target, as long as the sine of the angle between them.
    forwardTorque = forwardController.Update(
        engine::Vector3::Zero(), engine::Vector3::Cross(targetForward, currentForward), deltaTime);
    upTorque = upController.Update(engine::Vector3::Zero(),
                                   engine::Vector3::Cross(targetUp, currentUp), deltaTime);
}

// The inner controllers are not authored: the rotation controller sets their gains itself.
ENGINE_REGISTER_TYPE(RotationPIDController, "RotationPIDController") {
    type.Field("kP", &RotationPIDController::kP)
        .Field("kI", &RotationPIDController::kI)
        .Field("kD", &RotationPIDController::kD)
        .Field("clampOutput", &RotationPIDController::clampOutput)
        .Field("maxMagnitude", &RotationPIDController::maxMagnitude);
}

}  // namespace Quillfen::Physics::PID
