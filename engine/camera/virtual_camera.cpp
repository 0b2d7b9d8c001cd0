/*
 * Places a virtual camera's own object relative to the transforms it follows and looks at.
 * Enabling it joins the rig, which calls UpdateCamera each frame; that eases the position first
 * and then turns the camera from where it now stands. Enabling and Cut both clear placed_, which
 * makes the next update jump the whole way.
 */
#include "engine/camera/virtual_camera.h"

#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/content/field_range.h"
#include "engine/content/registration.h"

namespace engine {

void VirtualCamera::OnEnable() {
    placed_ = false;
    CameraRig::Of(GetEngine()).Add(*this);
}

void VirtualCamera::OnDisable() {
    CameraRig::Of(GetEngine()).Remove(*this);
}

// The follow target's forward axis, levelled; while it points straight up or down, the last
// heading it had.
Quaternion VirtualCamera::Heading() const {
    Vector3 forward = follow ? follow->Forward() : Vector3::Forward();
    forward.y = 0;
    // A squared length below 1e-8 is a levelled axis shorter than 0.0001, too short to give a
    // direction.
    if (forward.SqrMagnitude() < 1e-8f) return lastHeading_;
    return Quaternion::LookRotation(forward.Normalized());
}

Vector3 VirtualCamera::DesiredPosition() const {
    if (!follow) return GetTransform().Position();
    const Vector3 along = offsetSpace == OffsetSpace::World ? offset : Heading() * offset;
    return follow->Position() + along;
}

void VirtualCamera::UpdateCamera(float seconds) {
    Transform& transform = GetTransform();
    if (follow) {
        const Vector3 desired = DesiredPosition();
        // Kept for the frames in which the target points straight up or down and Heading falls
        // back on it.
        lastHeading_ = Heading();
        // The share of the way still to go after `seconds`: e^(-seconds / damping).
        const bool ease = placed_ && damping > 0;
        // With damping 0.2 and 0.1 seconds, e^-0.5 leaves about 0.61 of the way; two steps of 0.05
        // leave the same. Zero remaining lands exactly on the desired position.
        const float remaining = ease ? std::exp(-std::max(seconds, 0.0f) / damping) : 0.0f;
        transform.SetPosition(desired + (transform.Position() - desired) * remaining);
    }
    if (lookAt) {
        const Vector3 toTarget = lookAt->Position() - transform.Position();
        // A target at the camera's own position gives no direction, so the rotation is kept.
        if (toTarget.SqrMagnitude() > 1e-10f)
            transform.SetRotation(Quaternion::LookRotation(toTarget.Normalized()));
    }
    placed_ = true;
}

ENGINE_REGISTER_ENUM(VirtualCamera::OffsetSpace, "VirtualCamera.OffsetSpace",
                     {{"World", VirtualCamera::OffsetSpace::World},
                      {"TargetHeading", VirtualCamera::OffsetSpace::TargetHeading}});

ENGINE_REGISTER_TYPE(VirtualCamera, "VirtualCamera") {
    type.Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("offset", &VirtualCamera::offset)
        .Field("offsetSpace", &VirtualCamera::offsetSpace)
        .Field("damping", &VirtualCamera::damping)
        .With(Range::From(0))
        .Field("priority", &VirtualCamera::priority)
        .Method("Cut", &VirtualCamera::Cut);
}

}  // namespace engine
