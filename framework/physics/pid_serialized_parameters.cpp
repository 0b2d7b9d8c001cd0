/*
 * Registers the two tuning assets and their fields with the content system; there is no control
 * logic here.
 */
#include "framework/physics/pid_serialized_parameters.h"

#include "engine/content/registration.h"

namespace Quillfen::Physics::PID {

ENGINE_REGISTER_TYPE(PIDSerializedParameters, "PIDSerializedParameters") {
    type.Field("kP", &PIDSerializedParameters::kP)
        .Field("kI", &PIDSerializedParameters::kI)
        .Field("kD", &PIDSerializedParameters::kD)
        .Field("clampOutput", &PIDSerializedParameters::clampOutput)
        .Field("minAndMaxOutput", &PIDSerializedParameters::minAndMaxOutput);
}

// Limits the output by a single length, where the scalar set above holds a pair. Both start with
// gains of 1 and clamping off.
ENGINE_REGISTER_TYPE(Vector3PidSerializedParameters, "Vector3PidSerializedParameters") {
    type.Field("kP", &Vector3PidSerializedParameters::kP)
        .Field("kI", &Vector3PidSerializedParameters::kI)
        .Field("kD", &Vector3PidSerializedParameters::kD)
        .Field("clampOutput", &Vector3PidSerializedParameters::clampOutput)
        .Field("maxMagnitude", &Vector3PidSerializedParameters::maxMagnitude);
}

}  // namespace Quillfen::Physics::PID
