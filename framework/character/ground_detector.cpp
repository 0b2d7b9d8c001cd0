/*
 * Tracks the ground below an object by casting a ray in each physics step and comparing the biased
 * hit distance with a threshold. The results stay in fields that the getters return until the next
 * step, and the two events fire only when the grounded state flips. It starts off the ground, so
 * an object placed within reach raises GroundHit on its first step.
 */
#include "framework/character/ground_detector.h"

#include "engine/content/registration.h"
#include "engine/core/transform.h"

namespace Quillfen::Character {

using engine::Physics;
using engine::Vector3;

void GroundDetector::OnCreate() {
    rayOrigin_ = Vector3::Zero();
    rayDirection_ = Physics::Gravity();
}

void GroundDetector::OnPhysicsStep() {
    const engine::Transform& transform = GetTransform();
    // A local offset follows the object's transform, while a world offset is added to its position
    // unrotated.
    rayOrigin_ = offsetMode == OffsetMode::local ? transform.TransformPoint(raycastOriginOffset)
                                                 : transform.Position() + raycastOriginOffset;
    // Read again in each step, so a change in gravity's direction turns the ray with it.
    rayDirection_ = Physics::Gravity().Normalized();

    aboveGround_ =
        Physics::Raycast(rayOrigin_, rayDirection_, lastHit_, maxDetectionDistance, groundLayer);
    if (!aboveGround_) {
        // Height, point and normal keep their last values; the flag drops before anyone hears.
        if (isOnGround_) {
            isOnGround_ = false;
            GroundLeft.Invoke();
        }
        return;
    }
    // The bias shifts the height before it is compared: a hit at 1.2 with a bias of -0.3 gives
    // 0.9, which is on the ground for the default threshold of 1.
    height_ = lastHit_.distance + distanceBias;
    groundPoint_ = lastHit_.point;
    groundNormal_ = lastHit_.normal;
    debug_distance = height_;
    if (isOnGround_ && height_ > onGroundDistance) {
        // Listeners of leaving still see the runner on the ground.
        GroundLeft.Invoke();
        isOnGround_ = false;
    } else if (!isOnGround_ && height_ <= onGroundDistance) {
        // Listeners are called before the flag is set, so IsOnGround is still false for them,
        // while height, point and normal are already the new ones.
        GroundHit.Invoke();
        isOnGround_ = true;
    }
}

ENGINE_REGISTER_ENUM(GroundDetector::OffsetMode, "OffsetMode",
                     {{"local", GroundDetector::OffsetMode::local},
                      {"world", GroundDetector::OffsetMode::world}});

ENGINE_REGISTER_TYPE(GroundDetector, "GroundDetector") {
    type.Field("groundLayer", &GroundDetector::groundLayer)
        .Field("maxDetectionDistance", &GroundDetector::maxDetectionDistance)
        .Field("onGroundDistance", &GroundDetector::onGroundDistance)
        .Field("raycastOriginOffset", &GroundDetector::raycastOriginOffset)
        .Field("offsetMode", &GroundDetector::offsetMode)
        .Field("distanceBias", &GroundDetector::distanceBias)
        .Field("GroundHit", &GroundDetector::GroundHit)
        .Field("GroundLeft", &GroundDetector::GroundLeft);
}

}  // namespace Quillfen::Character
