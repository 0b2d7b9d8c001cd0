#pragma once

#include "engine/math/vector3.h"

namespace Quillfen::Physics::PID {

// A proportional-integral-derivative controller on 3-vectors: turns the error between where a
// body should be and where it is into a control output (a force or a torque). Each owner keeps
// its own instance, and with it its own integral and last error.
class Vector3PIDController {
public:
    float kP = 1;
    float kI = 1;
    float kD = 1;
    bool clampOutput = false;
    // The output's length limit when clampOutput is set.
    float maxMagnitude = 0;

    // State carried from one update to the next; there is no reset.
    engine::Vector3 lastError;
    engine::Vector3 integral;

    // One control step of deltaTime seconds. A step that is not longer than zero has no
    // derivative; it returns zero and leaves the state alone rather than filling it with
    // infinities that no later step could clear.
    engine::Vector3 Update(engine::Vector3 setPoint, engine::Vector3 feedback, float deltaTime);

    // Note the order: proportional, derivative, integral.
    void SetK(float kP, float kD, float kI);
};

}  // namespace Quillfen::Physics::PID
