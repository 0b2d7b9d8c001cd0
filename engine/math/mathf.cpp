#include "engine/math/mathf.h"

namespace engine {

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = math_detail::SpringDecay(omega, deltaTime);

    // Chase a target no further away than maxSpeed allows over one smoothing time.
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float reachableTarget = current - change;

    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    const float output = reachableTarget + (change + temp) * decay;

    // Landing on or past the target: stop there instead of swinging back.
    if ((target - current > 0.0f) == (output > target)) {
        currentVelocity = 0.0f;
        return target;
    }
    return output;
}

}  // namespace engine
