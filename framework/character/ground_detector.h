#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/math/layer_mask.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"

namespace Quillfen::Character {

// Casts one ray along gravity every physics step and reports whether its object is on the
// ground, the ground's point and normal, and the height above it. There is one threshold and no
// hysteresis: on the ground exactly when the biased height is at most onGroundDistance.
class GroundDetector : public engine::Component {
public:
    enum class OffsetMode { local = 0, world = 1 };

    // Authored.
    engine::LayerMask groundLayer;
    float maxDetectionDistance = 10;
    float onGroundDistance = 1;
    engine::Vector3 raycastOriginOffset;
    OffsetMode offsetMode = OffsetMode::local;
    float distanceBias = 0;
    engine::BindableEvent<> GroundHit;   // when it lands
    engine::BindableEvent<> GroundLeft;  // when it leaves the ground

    engine::Vector3 GroundPoint() const { return groundPoint_; }
    engine::Vector3 GroundNormal() const { return groundNormal_; }
    // The last ray hit something.
    bool AboveGround() const { return aboveGround_; }
    bool IsOnGround() const { return isOnGround_; }
    float Height() const { return height_; }

    // A copy of Height kept for inspection.
    float debug_distance = 0;

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    engine::Vector3 rayOrigin_;
    engine::Vector3 rayDirection_;
    engine::RaycastHit lastHit_;
    engine::Vector3 groundPoint_;
    engine::Vector3 groundNormal_;
    float height_ = 0;
    bool aboveGround_ = false;
    bool isOnGround_ = false;
};

}  // namespace Quillfen::Character
