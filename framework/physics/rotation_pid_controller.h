#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "framework/physics/vector3_pid_controller.h"

namespace Quillfen::Physics::PID {

// Turns the difference between a target and a current rotation into two torques: one aligning
// the body's forward axis (turning it toward its heading), one aligning its up axis (keeping it
// upright). The caller applies both every step.
class RotationPIDController {
public:
    // Copied into both inner controllers on every update, so changed gains apply at once.
    float kP = 1;
    float kI = 1;
    float kD = 1;
    // Carried with the tuning; the rotation update does not apply them.
    bool clampOutput = false;
    float maxMagnitude = 0;

    // Owned for the controller's whole life; each keeps its own integral and last error.
    Vector3PIDController upController;
    Vector3PIDController forwardController;

    void Update(engine::Quaternion setPoint, engine::Quaternion feedback, float deltaTime,
                engine::Vector3& forwardTorque, engine::Vector3& upTorque);
};

}  // namespace Quillfen::Physics::PID
