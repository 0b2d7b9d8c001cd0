/*
 * Keeps the enabled cameras in a list for each engine, and turns a camera's transform and authored
 * settings into view and projection matrices. OnEnable and OnDisable maintain the list that the
 * main camera is picked from; WorldToScreenPoint chains both matrices.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/transform.h"
#include "engine/render/enabled_list.h"

namespace engine {

void Camera::OnEnable() {
    EnabledList<Camera>::Add(*this);
}

void Camera::OnDisable() {
    EnabledList<Camera>::Remove(*this);
}

Camera* Camera::Main() {
    EngineCore* engine = EngineCore::TryCurrent();
    return engine ? MainOf(*engine) : nullptr;
}

Camera* Camera::MainOf(EngineCore& engine) {
    return EnabledList<Camera>::First(engine, [](const Camera& c) { return c.mainCamera; });
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    const Transform& transform = GetTransform();
    const Quaternion inverse = Quaternion::Inverse(transform.Rotation());
    // The translation applies first, then the inverse rotation; the other order would subtract the
    // position along the wrong axes. An unrotated camera at (0, 0, -10) sees the world origin at
    // (0, 0, 10).
    return Matrix4x4::Rotate(inverse) * Matrix4x4::Translate(-1.0f * transform.Position());
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
    // Planes authored the wrong way round, or on top of each other, still give a usable view.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from being empty: near 0.3 with far 0.1 gives a far plane of 0.3003.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return Matrix4x4::Perspective(fieldOfView, aspect > 0 ? aspect : 1.0f, nearPlane, farPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, float screenWidth, float screenHeight) const {
    const Vector3 view = WorldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector3 ndc = ProjectionMatrix(screenWidth / screenHeight).MultiplyPoint(view);
    // Maps -1..1 to pixels: ndc.x = 0.5 on a width of 800 gives 600. The z is taken from view
    // space, since after the projection it is no longer a plain distance.
    return {(ndc.x + 1) * 0.5f * screenWidth, (ndc.y + 1) * 0.5f * screenHeight, view.z};
}

ENGINE_REGISTER_TYPE(Camera, "Camera") {
    // Live while editing, for the editor's own view; the edit view switches the scene's off.
    type.RunsInEditMode()
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("mainCamera", &Camera::mainCamera)
        .Field("fieldOfView", &Camera::fieldOfView)
        .With(Range::From(1, 179))
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .With(Range::Above(0))
        .Field("farClipPlane", &Camera::farClipPlane)
        .With(Range::Above(0));
}

}  // namespace engine
