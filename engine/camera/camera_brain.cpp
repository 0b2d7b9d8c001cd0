/*
 * Moves an engine's cameras once a frame and carries the main view from one to the next. In the
 * after-update phase the rig updates the virtual cameras it holds, picks the live one, then hands
 * it and the frame's time to each brain. A brain copies the live camera's pose or, while a blend
 * runs, mixes it with the pose it came from. Components join and leave the rig as they are enabled
 * and disabled; it holds plain pointers to them and owns none.
 */
#include "engine/camera/camera_brain.h"

#include <algorithm>

#include "engine/camera/virtual_camera.h"
#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/transform.h"

namespace engine {

void CameraBrain::OnEnable() {
    CameraRig::Of(GetEngine()).Add(*this);
}

void CameraBrain::OnDisable() {
    CameraRig::Of(GetEngine()).Remove(*this);
}

void CameraBrain::StartBlend(VirtualCamera* live) {
    const Transform& transform = GetTransform();
    // From the camera being left, which goes on moving; in the middle of a blend, from the view
    // as it is, which stays put.
    from_ = blending_ ? nullptr : active_.Get();
    fromPosition_ = transform.Position();
    fromRotation_ = transform.Rotation();
    active_ = live;
    blendElapsed_ = 0;
    blending_ = blendTime > 0;
}

void CameraBrain::UpdateBrain(VirtualCamera* live, float seconds) {
    if (!live) {
        active_ = nullptr;
        blending_ = false;
        return;
    }
    if (live != active_.Get()) {
        if (hadCamera_) {
            StartBlend(live);
        } else {
            active_ = live;  // the first camera the brain ever takes is cut to
        }
        // Stays set while no camera is live, so the next one is blended to from the pose this
        // object was left in.
        hadCamera_ = true;
    }
    Transform& transform = GetTransform();
    const Transform& target = live->GetTransform();
    if (!blending_) {
        transform.SetPositionAndRotation(target.Position(), target.Rotation());
        return;
    }
    if (VirtualCamera* from = from_.Get()) {
        // The rig has already updated an enabled camera this frame, and a second update would ease
        // it twice. A disabled one has left the rig's list, so it is moved here.
        if (!from->IsActiveAndEnabled()) from->UpdateCamera(seconds);
        fromPosition_ = from->GetTransform().Position();
        fromRotation_ = from->GetTransform().Rotation();
    }
    blendElapsed_ += std::max(seconds, 0.0f);
    const float t = std::min(blendElapsed_ / blendTime, 1.0f);
    // With blendTime 2 and 0.5 seconds elapsed, t is 0.25 and eased is 0.0625 * 2.5, about 0.156.
    const float eased = t * t * (3 - 2 * t);
    transform.SetPositionAndRotation(Vector3::Lerp(fromPosition_, target.Position(), eased),
                                     Quaternion::Slerp(fromRotation_, target.Rotation(), eased));
    if (t >= 1) {
        blending_ = false;
        from_ = nullptr;
    }
}

CameraRig& CameraRig::Of(EngineCore& engine) {
    if (auto* rig = engine.FindModule<CameraRig>()) return *rig;
    return engine.AddModule<CameraRig>();
}

void CameraRig::Add(VirtualCamera& camera) {
    camera.enabledSequence_ = ++enabledCount_;
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end())
        cameras_.push_back(&camera);
}

void CameraRig::Remove(VirtualCamera& camera) {
    std::erase(cameras_, &camera);
}

void CameraRig::Add(CameraBrain& brain) {
    if (std::find(brains_.begin(), brains_.end(), &brain) == brains_.end())
        brains_.push_back(&brain);
}

void CameraRig::Remove(CameraBrain& brain) {
    std::erase(brains_, &brain);
}

VirtualCamera* CameraRig::Live() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* camera : cameras_) {
        // Of two cameras at priority 10 with sequences 1 and 4, the second wins, wherever it
        // stands in the list.
        if (!best || camera->priority > best->priority ||
            (camera->priority == best->priority &&
             camera->EnabledSequence() > best->EnabledSequence()))
            best = camera;
    }
    return best;
}

std::vector<PhaseSlot> CameraRig::Phases() const {
    return {{FramePhase::AfterUpdate, 0}};
}

// Engine code throughout, with no calls into game code, so nothing here can throw into the frame.
void CameraRig::Run(FramePhase, EngineCore& engine) {
    const float seconds = engine.GetClock().deltaTime;
    // Cameras move before brains, so a brain copies this frame's pose and not the last one's.
    for (VirtualCamera* camera : cameras_) camera->UpdateCamera(seconds);
    VirtualCamera* live = Live();
    for (CameraBrain* brain : brains_) brain->UpdateBrain(live, seconds);
}

ENGINE_REGISTER_TYPE(CameraBrain, "CameraBrain") {
    type.Field("blendTime", &CameraBrain::blendTime).With(Range::From(0));
}

}  // namespace engine
