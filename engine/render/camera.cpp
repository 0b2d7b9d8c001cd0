#include "engine/render/camera.h"

#include <algorithm>
#include <vector>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/ref.h"

namespace engine {
namespace {

// An engine's enabled cameras, in the order they were enabled.
struct EnabledCameras {
    std::vector<Ref<Camera>> cameras;
};

}  // namespace

void Camera::OnEnable() {
    GetEngine().Services().Emplace<EnabledCameras>().cameras.emplace_back(*this);
}

void Camera::OnDisable() {
    auto& cameras = GetEngine().Services().Emplace<EnabledCameras>().cameras;
    std::erase_if(cameras, [this](const Ref<Camera>& c) { return c.Get() == this || !c; });
}

Camera* Camera::Main() {
    EngineCore* engine = EngineCore::TryCurrent();
    return engine ? MainOf(*engine) : nullptr;
}

Camera* Camera::MainOf(EngineCore& engine) {
    const auto* enabled = engine.Services().Get<EnabledCameras>();
    if (!enabled) return nullptr;
    for (const Ref<Camera>& link : enabled->cameras) {
        if (Camera* camera = link.Get(); camera && camera->mainCamera) return camera;
    }
    return nullptr;
}

ENGINE_REGISTER_TYPE(Camera, "Camera") {
    type.Field("backgroundColor", &Camera::backgroundColor)
        .Field("mainCamera", &Camera::mainCamera);
}

}  // namespace engine
