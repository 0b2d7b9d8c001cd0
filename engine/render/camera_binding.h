#pragma once

namespace engine {

class Camera;

// Something drawn for a camera of its own (a canvas placed in a camera's view), which a fix-up
// gives the scene's main camera.
class CameraBinding {
public:
    virtual ~CameraBinding() = default;
    virtual void SetCamera(Camera* camera) = 0;
};

}  // namespace engine
