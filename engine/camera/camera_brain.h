#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/module.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class EngineCore;
class VirtualCamera;

// Sits on the main camera (beside its Camera) and moves it to the live virtual camera: the
// enabled one of highest priority. When another camera goes live the brain blends from the view
// it had to the new one over `blendTime` seconds of game time, eased in and out; the camera it
// leaves keeps following its target until the blend is over, even when it was disabled to make
// way. A change during a blend blends on from wherever the view then is. With no enabled virtual
// camera the brain leaves its object where it is.
class CameraBrain : public Component {
public:
    float blendTime = 1;  // authored, seconds, at least 0 (0 cuts)

    void OnEnable() override;
    void OnDisable() override;

    // The camera the brain follows or blends towards; null when there is none.
    VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
    bool IsBlending() const { return blending_; }

    // Takes the live camera and moves this object by `seconds` of game time.
    void UpdateBrain(VirtualCamera* live, float seconds);

private:
    void StartBlend(VirtualCamera* live);

    Ref<VirtualCamera> active_;
    bool hadCamera_ = false;
    bool blending_ = false;
    float blendElapsed_ = 0;
    // Where a blend starts: the camera left, while it lasts, and its last pose after it.
    Ref<VirtualCamera> from_;
    Vector3 fromPosition_;
    Quaternion fromRotation_ = Quaternion::Identity();
};

// The engine's virtual cameras and brains, moved once a frame after the components'
// after-updates (FramePhase::AfterUpdate): every enabled virtual camera first, in the order they
// were enabled, then every brain.
class CameraRig : public EngineModule {
public:
    // The engine's rig, added on first use.
    static CameraRig& Of(EngineCore& engine);

    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    void Add(CameraBrain& brain);
    void Remove(CameraBrain& brain);

    // The enabled camera of highest priority, the last enabled among equals; null when none.
    VirtualCamera* Live() const;

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    std::vector<VirtualCamera*> cameras_;
    std::vector<CameraBrain*> brains_;
    std::uint64_t enabledCount_ = 0;
};

}  // namespace engine
