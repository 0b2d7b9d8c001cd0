/*
 * Turns the state of the devices into one action's value and phase, and calls back when they
 * change. Update reads all bindings through Read, compares the result with the stored actuated_
 * and value_, and so finds presses, changes and releases. Callbacks may disable the action while
 * it is being updated, so state is written before each call and the phase is tested again after
 * Started and Canceled.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/safe_call.h"
#include "engine/input/input_state.h"

namespace engine {

using Control = InputBinding::Control;

InputAction::InputAction(InputActionDefinition definition) : definition_(std::move(definition)) {}

void InputAction::Enable() {
    if (phase_ == InputActionPhase::Disabled) phase_ = InputActionPhase::Waiting;
}

void InputAction::Disable(std::int64_t frame, const Object* context) {
    // Listeners that heard Started also hear Canceled before the action goes quiet.
    if (actuated_) Cancel(frame, context);
    phase_ = InputActionPhase::Disabled;
}

void InputAction::Read(const DeviceState& devices, Vector2& value, bool& actuated) const {
    const PointerState& pointer = devices.pointer;
    value = Vector2::Zero();
    actuated = false;
    // Squared length ignores the sign and a tie keeps the earlier binding: with keys of -1 and 1
    // both held, the one listed first wins.
    for (const InputBinding& binding : definition_.bindings) {
        Vector2 read;
        switch (binding.control) {
            case Control::PointerPress:
                read.x = pointer.ActionPressed() ? 1.0f : 0.0f;
                break;
            case Control::Key:
                // Only an axis uses the authored value; a held key is 1 for a button.
                read.x = devices.keyboard.IsHeld(binding.key)
                             ? (definition_.type == InputActionType::Axis ? binding.value : 1.0f)
                             : 0.0f;
                break;
            case Control::HorizontalDrag:
                if (pointer.ActionPressed()) {
                    // With a dragLength of 200, 50 pixels to the right read 0.25, and anything
                    // past 200 stays at 1.
                    read.x = std::clamp(
                        (pointer.position.x - pointer.pressPosition.x) / binding.dragLength, -1.0f,
                        1.0f);
                }
                break;
            case Control::PointerPosition:
                read = pointer.position;
                break;
            case Control::PointerDelta:
                read = pointer.delta;
                break;
        }
        // Of several bindings the one pushed furthest wins.
        if (read.SqrMagnitude() > value.SqrMagnitude()) value = read;
    }
    actuated = value.SqrMagnitude() > 0;
}

void InputAction::Call(BindableEvent<const InputAction&>& event, const Object* context) {
    SafeCall(context, [&] { event.Invoke(*this); });
}

void InputAction::Cancel(std::int64_t frame, const Object* context) {
    actuated_ = false;
    value_ = Vector2::Zero();
    releasedFrame_ = frame;
    phase_ = InputActionPhase::Canceled;
    Call(Canceled, context);
    // A Canceled callback may have disabled the action, which must then stay disabled.
    if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
}

void InputAction::Update(const DeviceState& devices, std::int64_t frame, const Object* context) {
    if (phase_ == InputActionPhase::Disabled) return;
    Vector2 value;
    bool actuated = false;
    Read(devices, value, actuated);
    if (actuated && !actuated_) {
        // Set before the callback, so that a Disable from within Started finds the action actuated
        // and cancels it.
        actuated_ = true;
        value_ = value;
        pressedFrame_ = frame;
        phase_ = InputActionPhase::Started;
        Call(Started, context);
        if (phase_ != InputActionPhase::Started) return;  // disabled from a callback
        phase_ = InputActionPhase::Performed;
        Call(Performed, context);
    } else if (actuated && actuated_) {
        // A button is performed once per press, and an unchanged value is not reported again.
        if (definition_.type == InputActionType::Button ||
            (value.x == value_.x && value.y == value_.y))
            return;
        value_ = value;
        Call(Performed, context);
    } else if (!actuated && actuated_) {
        Cancel(frame, context);
    }
}

}  // namespace engine
