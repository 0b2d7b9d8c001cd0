/*
 * Keeps a canvas sized to the screen and finds the root of nested ones. FitScreen takes the scale
 * factor from CanvasScaleFactor, then sets the rectangle so that its size times the scale covers
 * the screen. Enabling adds the canvas to the UiSystem and disabling removes it.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/content/registration.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

float CanvasScaleFactor(Vector2 screen, Vector2 reference, float match) {
    // Sizes of 0 or less fall back to 1, which also keeps FitScreen's division valid.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Between the two axes' ratios in log space, so that doubling one axis and halving the other
    // balances out at 0.5.
    const float byWidth = std::log2(screen.x / reference.x);
    const float byHeight = std::log2(screen.y / reference.y);
    // For a 2560 x 720 screen on a 1280 x 720 reference the logs are 1 and 0, so a match of 0.5
    // gives about 1.41.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

Canvas& Canvas::RootCanvas() {
    Canvas* root = this;
    // There is no early exit: a canvas found higher up replaces the one before, so the top-most
    // remains.
    for (const SceneObject* node = Owner().Parent(); node; node = node->Parent()) {
        if (auto* canvas = node->GetComponent<Canvas>()) root = canvas;
    }
    return *root;
}

bool Canvas::IsRootCanvas() const {
    for (const SceneObject* node = Owner().Parent(); node; node = node->Parent()) {
        if (node->GetComponent<Canvas>()) return false;
    }
    return true;
}

RectTransform* Canvas::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(&GetTransform());
}

void Canvas::FitScreen(Vector2 screen) {
    RectTransform* rect = GetRectTransform();
    if (!rect) return;
    scaleFactor_ = CanvasScaleFactor(screen, referenceResolution, matchWidthOrHeight);
    // A 2560 x 1440 screen on a 1280 x 720 reference gives factor 2 and a size of 1280 x 720.
    const Vector2 size = screen / scaleFactor_;
    if (rect->sizeDelta.x != size.x || rect->sizeDelta.y != size.y) rect->sizeDelta = size;
    rect->anchorMin = rect->anchorMax = Vector2::Zero();
    rect->pivot = {0.5f, 0.5f};
    const Vector3 center{screen.x * 0.5f, screen.y * 0.5f, 0};
    if (rect->LocalPosition() != center) rect->SetLocalPositionKeepingAnchors(center);
    const Vector3 scale{scaleFactor_, scaleFactor_, 1};
    if (rect->LocalScale() != scale) rect->SetLocalScale(scale);
}

void Canvas::OnEnable() {
    UiSystem::Install(GetEngine()).Add(*this);
}

void Canvas::OnDisable() {
    UiSystem::Install(GetEngine()).Remove(*this);
}

ENGINE_REGISTER_TYPE(Canvas, "Canvas") {
    type.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
