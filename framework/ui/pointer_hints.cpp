/*
 * Turns the pointer state, polled on each update, into a moving hint hand and a first-press event.
 * UIPointerFollower uses `held` to spot presses and releases, swaps the open and closed sprites on
 * those changes, and then eases the hand towards a target computed from the press position.
 * OnPointerDownTrigger reads the same pointer state but keeps only its own flag.
 */
#include "framework/ui/pointer_hints.h"

#include "engine/content/registration.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"

namespace Quillfen::UI {

namespace {
const engine::PointerState& Pointer(engine::EngineCore& engine) {
    return engine::InputSystem::Install(engine).Pointer();
}
}  // namespace

// The hand starts hidden, and its height at this moment becomes the one used when fixedVerticality
// is set.
void UIPointerFollower::OnCreate() {
    engine::Transform& hand = *rendererTransform;
    hand.Owner().SetActive(false);
    originalY = hand.Position().y;
}

void UIPointerFollower::MoveHand(engine::Vector3 position) {
    engine::Transform& hand = *rendererTransform;
    // A hand on a canvas keeps the move as its anchored position, so the layout leaves it there.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&hand)) {
        rect->SetWorldPositionKeepingAnchors(position);
    } else {
        hand.SetPosition(position);
    }
}

void UIPointerFollower::OnUpdate() {
    const engine::PointerState& pointer = Pointer(GetEngine());
    engine::Transform& hand = *rendererTransform;
    // Testing `pressed` as well catches a pointer that was already down before this component
    // began updating.
    if (!held && (pointer.pressedThisFrame || pointer.pressed)) {
        held = true;
        pointerDownPosition = {pointer.position.x, pointer.position.y, 0};
        if (jumpToPointerOnPress) {
            // Clears the speed left from the last drag, so the hand does not drift away from the
            // point it jumps to.
            dampingVelocity = engine::Vector3::Zero();
            MoveHand(pointerDownPosition);
        }
        hand.Owner().SetActive(true);
        handClosedSprite->SetActive(true);
        handOpenSprite->SetActive(false);
    }
    // Not an else branch: a tap that begins and ends within one frame passes through both blocks
    // and still shows the open hand.
    if (held && (pointer.releasedThisFrame || !pointer.pressed)) {
        held = false;
        releasedTime = engine::Time::GameTime();
        handOpenSprite->SetActive(true);
        handClosedSprite->SetActive(false);
    }
    // A released hand stays where it is until it hides: with a delay of 1, a release at 5.0 hides
    // it once the time exceeds 6.0. With hideOnRelease off, the hand goes on following the
    // pointer.
    if (!held && hideOnRelease) {
        if (engine::Time::GameTime() - releasedTime > delayToHideHand)
            hand.Owner().SetActive(false);
        return;
    }
    // With a press at x = 100, the pointer at 120 and a factor of 10, the target is 100 + 20 * 10
    // = 300.
    const engine::Vector3 target{
        pointerDownPosition.x + (pointer.position.x - pointerDownPosition.x) * moveFactor,
        fixedVerticality
            ? originalY
            : pointerDownPosition.y + (pointer.position.y - pointerDownPosition.y) * moveFactor,
        0};
    MoveHand(engine::Vector3::SmoothDamp(hand.Position(), target, dampingVelocity, damping,
                                         engine::Time::DeltaTime()));
}

void OnPointerDownTrigger::OnUpdate() {
    const engine::PointerState& pointer = Pointer(GetEngine());
    if (!triggered && (pointer.pressed || pointer.pressedThisFrame)) {
        // Set before the event, so listeners already see it as true.
        triggered = true;
        OnPointerDown.Invoke();
    }
}

ENGINE_REGISTER_TYPE(UIPointerFollower, "UIPointerFollower") {
    type.Field("rendererTransform", &UIPointerFollower::rendererTransform)
        .Field("handOpenSprite", &UIPointerFollower::handOpenSprite)
        .Field("handClosedSprite", &UIPointerFollower::handClosedSprite)
        .Field("hideOnRelease", &UIPointerFollower::hideOnRelease)
        .Field("delayToHideHand", &UIPointerFollower::delayToHideHand)
        .Field("jumpToPointerOnPress", &UIPointerFollower::jumpToPointerOnPress)
        .Field("moveFactor", &UIPointerFollower::moveFactor)
        .Field("damping", &UIPointerFollower::damping)
        .Field("fixedVerticality", &UIPointerFollower::fixedVerticality);
}

ENGINE_REGISTER_TYPE(OnPointerDownTrigger, "OnPointerDownTrigger") {
    type.Field("OnPointerDown", &OnPointerDownTrigger::OnPointerDown);
}

}  // namespace Quillfen::UI
