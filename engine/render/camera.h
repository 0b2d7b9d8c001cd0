#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

class EngineCore;

// A point of view the renderer draws the scene from: a perspective projection along its
// object's forward axis, cleared to its background colour; the main camera shows the game.
class Camera : public Component {
public:
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};  // authored
    // Marks the camera that shows the game (a second camera drawing an overlay leaves it off).
    bool mainCamera = true;      // authored
    float fieldOfView = 60;      // authored: vertical, in degrees
    float nearClipPlane = 0.3f;  // authored
    float farClipPlane = 1000;   // authored

    void OnEnable() override;
    void OnDisable() override;

    // The main camera of the running engine: the first enabled camera marked mainCamera, in the
    // order they were enabled; null when there is none.
    static Camera* Main();
    static Camera* MainOf(EngineCore& engine);

    // View space is the camera's own axes, without its scale: x right, y up, z ahead.
    Matrix4x4 WorldToCameraMatrix() const;
    // For a view of the given width over height.
    Matrix4x4 ProjectionMatrix(float aspect) const;
    // Where a world point shows on a screen of the given size: x and y in pixels from the
    // bottom-left corner, z its distance ahead of the camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world, float screenWidth, float screenHeight) const;
};

}  // namespace engine
