#pragma once

#include <cstdint>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform;

// Smooth drawing of what moves in fixed steps. Bodies move 50 times a second while the display
// shows 60, 120 or 144 frames, so a drawn pose is interpolated between the poses of the last two
// steps, at how far game time has gone past the last step (drawn one step behind, never ahead).
//
// It follows a hierarchy's root, where rigid bodies sit: the root's poses after each step, and a
// correction that takes the root (and everything below it, animated limbs included) from where
// it is to where it is drawn. A root that code moved outside the steps (a teleport, an object
// moved every frame) is drawn where it is, and interpolates again from its next two steps.
class PoseTrack {
public:
    // After a fixed step: the root's pose then.
    void Step(const Transform& root);
    // The matrix to apply to the world matrices below `root`, at `alpha` of the way (0 to 1)
    // from the next-to-last step to the last one; identity when there is nothing to smooth.
    Matrix4x4 Correction(const Transform& root, float alpha);
    // Whether the last Correction smoothed anything.
    bool Interpolating() const { return interpolating_; }

private:
    struct Pose {
        Vector3 position;
        Quaternion rotation = Quaternion::Identity();
    };
    const Transform* root_ = nullptr;
    Pose previous_, current_;
    std::uint32_t version_ = 0;  // the root's version at the last step
    int steps_ = 0;              // steps seen since the track last started afresh, up to 2
    bool interpolating_ = false;
};

}  // namespace engine
