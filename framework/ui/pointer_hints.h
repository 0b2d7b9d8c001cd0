#pragma once

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

namespace Quillfen::UI {

// A hint hand on the screen overlay that follows the finger while it is down (closed), opens
// when it lifts and hides a moment later. It exaggerates the finger's displacement from where
// it went down and lags behind it on a critically damped spring.
class UIPointerFollower : public engine::Component {
public:
    engine::Ref<engine::Transform> rendererTransform;   // authored: the hand that moves
    engine::Ref<engine::SceneObject> handOpenSprite;    // authored
    engine::Ref<engine::SceneObject> handClosedSprite;  // authored
    bool hideOnRelease = true;                          // authored
    float delayToHideHand = 1;                          // authored, seconds
    bool jumpToPointerOnPress = true;                   // authored
    float moveFactor = 10;                              // authored
    float damping = 0.5f;                               // authored, seconds
    bool fixedVerticality = false;                      // authored

    bool held = false;
    float releasedTime = 0;
    engine::Vector3 pointerDownPosition;
    engine::Vector3 dampingVelocity;
    float originalY = 0;

    void OnCreate() override;
    void OnUpdate() override;

private:
    void MoveHand(engine::Vector3 position);
};

// Fires once, the first time the screen is touched while it is enabled.
class OnPointerDownTrigger : public engine::Component {
public:
    engine::BindableEvent<> OnPointerDown;  // authored
    bool triggered = false;

    void OnUpdate() override;
};

}  // namespace Quillfen::UI
