#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

// A view the camera brain can take. Every frame, after the components' after-updates, it moves
// its own object: to its follow target plus `offset`, easing in over `damping` seconds, and
// turned to face its look-at target. Without a follow target it stays where it is put; without a
// look-at target it keeps its rotation. Enabled virtual cameras compete by `priority` for the
// brain on the main camera (CameraBrain); enabling and disabling one is how a game switches
// views.
class VirtualCamera : public Component {
public:
    // Which axes `offset` is measured along.
    enum class OffsetSpace {
        World,          // the world's: the camera keeps its direction from the target
        TargetHeading,  // the target's heading (its forward axis, levelled): it swings round with
                        // it
    };

    Ref<Transform> follow;                                 // authored
    Ref<Transform> lookAt;                                 // authored
    Vector3 offset{0, 3, -6};                              // authored
    OffsetSpace offsetSpace = OffsetSpace::TargetHeading;  // authored
    // Seconds in which the camera closes about two thirds of its distance to where it should be
    // (an exponential ease, the same at any frame rate); 0 holds it there rigidly.
    float damping = 0.2f;  // authored, at least 0
    // The brain takes the enabled camera of highest priority; of equal ones, the one enabled last.
    int priority = 10;  // authored

    void OnEnable() override;
    void OnDisable() override;

    // Where the camera would stand now with no damping: the follow target plus the offset.
    Vector3 DesiredPosition() const;
    // Moves the camera by `seconds` of game time towards where it should be. The first update
    // after it is enabled, or after Cut, goes all the way.
    void UpdateCamera(float seconds);
    // The next update places the camera without easing, as after a teleport of its target.
    void Cut() { placed_ = false; }

    // The order in which cameras were enabled; a later one wins a tie of priorities.
    std::uint64_t EnabledSequence() const { return enabledSequence_; }

private:
    friend class CameraRig;

    Quaternion Heading() const;

    Quaternion lastHeading_ = Quaternion::Identity();
    std::uint64_t enabledSequence_ = 0;
    bool placed_ = false;
};

}  // namespace engine
