#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector2.h"
#include "engine/render/camera.h"
#include "engine/render/camera_binding.h"

namespace engine {

class RectTransform;

// The root of a user interface drawn over the screen. A root canvas spans the window: its
// rectangle is the window's size divided by its scale factor, which grows with the window from
// the reference resolution (by width, by height, or between, as `matchWidthOrHeight` says from
// 0 to 1), so a layout authored for one size keeps its proportions at another. Canvases are
// drawn in their sort order, the highest on top. A canvas below another draws with its root.
class Canvas : public Component, public CameraBinding {
public:
    Vector2 referenceResolution{1280, 720};  // authored; zero keeps one unit a pixel
    float matchWidthOrHeight = 0.5f;         // authored
    int sortingOrder = 0;                    // authored

    // The top-most canvas at or above this one.
    Canvas& RootCanvas();
    bool IsRootCanvas() const;
    float ScaleFactor() const { return scaleFactor_; }
    RectTransform* GetRectTransform() const;

    // Spans a screen of that size (the layout calls it on root canvases every frame).
    void FitScreen(Vector2 screenSize);

    void OnEnable() override;
    void OnDisable() override;

    // The camera a canvas placed in a camera's view goes with (CanvasCameraSetter gives it the
    // main one); a canvas over the screen keeps it and draws as before.
    Ref<Camera> worldCamera;
    void SetCamera(Camera* camera) override { worldCamera = camera; }

private:
    float scaleFactor_ = 1;
};

// The scale factor a root canvas takes on a screen of that size.
float CanvasScaleFactor(Vector2 screenSize, Vector2 referenceResolution, float matchWidthOrHeight);

}  // namespace engine
