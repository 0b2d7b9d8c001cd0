#include "framework/physics/vector3_pid_controller.h"

#include <algorithm>

#include "engine/content/registration.h"

namespace Quillfen::Physics::PID {

engine::Vector3 Vector3PIDController::Update(engine::Vector3 setPoint, engine::Vector3 feedback,
                                             float deltaTime) {
    if (!(deltaTime > 0)) return engine::Vector3::Zero();

    const engine::Vector3 error = setPoint - feedback;
    const engine::Vector3 integralBefore = integral;
    integral += error * deltaTime;
    const engine::Vector3 derivative = (error - lastError) / deltaTime;
    const engine::Vector3 output = kD * derivative + kP * error + kI * integral;
    lastError = error;
    if (!clampOutput) return output;

    // A negative limit would flip the output's direction; it is no limit but zero.
    const engine::Vector3 limited =
        engine::Vector3::ClampMagnitude(output, std::max(maxMagnitude, 0.0f));
    // Anti-windup: a step whose output was cut short does not accumulate. Restoring the old
    // integral takes the step back exactly, where subtracting could leave a rounding residue.
    if (limited.Magnitude() < output.Magnitude()) integral = integralBefore;
    return limited;
}

void Vector3PIDController::SetK(float kP, float kD, float kI) {
    this->kP = kP;
    this->kD = kD;
    this->kI = kI;
}

// The gains and limit are authored; the state is not, so a copied controller starts fresh.
ENGINE_REGISTER_TYPE(Vector3PIDController, "Vector3PIDController") {
    type.Field("kP", &Vector3PIDController::kP)
        .Field("kI", &Vector3PIDController::kI)
        .Field("kD", &Vector3PIDController::kD)
        .Field("clampOutput", &Vector3PIDController::clampOutput)
        .Field("maxMagnitude", &Vector3PIDController::maxMagnitude);
}

}  // namespace Quillfen::Physics::PID
