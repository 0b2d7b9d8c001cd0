#pragma once

#include "engine/core/asset.h"
#include "engine/math/vector2.h"

namespace Quillfen::Physics::PID {

// Tuning sets kept as shared assets, so several runners can be authored from one set of gains.

class PIDSerializedParameters : public engine::Asset {
public:
    float kP = 1;
    float kI = 1;
    float kD = 1;
    bool clampOutput = false;
    engine::Vector2 minAndMaxOutput;
};

class Vector3PidSerializedParameters : public engine::Asset {
public:
    float kP = 1;
    float kI = 1;
    float kD = 1;
    bool clampOutput = false;
    float maxMagnitude = 0;
};

}  // namespace Quillfen::Physics::PID
