#include "engine/render/pose_track.h"

#include <algorithm>

#include "engine/core/transform.h"

namespace engine {

void PoseTrack::Step(const Transform& root) {
    const Pose now{root.Position(), root.Rotation()};
    if (&root != root_) {
        root_ = &root;
        steps_ = 0;
    }
    previous_ = steps_ > 0 ? current_ : now;
    current_ = now;
    version_ = root.Version();
    steps_ = std::min(steps_ + 1, 2);
}

Matrix4x4 PoseTrack::Correction(const Transform& root, float alpha) {
    interpolating_ = false;
    if (&root != root_ || steps_ < 2) return Matrix4x4::Identity();
    if (root.Version() != version_) {
        // Moved since the last step by something other than the steps: start afresh from here.
        steps_ = 0;
        return Matrix4x4::Identity();
    }
    if (ExactlyEquals(previous_.position, current_.position) &&
        ExactlyEquals(previous_.rotation, current_.rotation))
        return Matrix4x4::Identity();
    interpolating_ = true;
    const float t = std::clamp(alpha, 0.0f, 1.0f);
    const Vector3 drawnPosition = Vector3::Lerp(previous_.position, current_.position, t);
    const Quaternion drawnRotation = Quaternion::Slerp(previous_.rotation, current_.rotation, t);
    // Undo the root's current pose, then put it where it is drawn.
    return Matrix4x4::Translate(drawnPosition) *
           Matrix4x4::Rotate(drawnRotation * Quaternion::Inverse(current_.rotation)) *
           Matrix4x4::Translate(-1.0f * current_.position);
}

}  // namespace engine
