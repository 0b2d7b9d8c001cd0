#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/input/input_event.h"
#include "engine/math/vector2.h"

namespace engine {

class Object;
struct DeviceState;

// A button is pressed or not; an axis has a float value, in -1 to 1 for the bindings below; a
// vector action has a 2-vector value (screen pixels for the pointer's position and motion).
enum class InputActionType { Button, Axis, Vector };

// What drives an action: the pointer's press, position or motion in this frame; a horizontal
// drag from where the press began, scaled into -1..1 by `dragLength` pixels; or a key, which an
// axis reads as `value` while it is held. Button actions take presses and keys, axes drags and
// keys, vector actions the pointer's position and motion. A press that the pointer overlay took
// (PointerState::pressTaken) is neither a press nor a drag to them.
struct InputBinding {
    enum class Control { PointerPress, PointerPosition, PointerDelta, HorizontalDrag, Key };

    Control control = Control::PointerPress;
    engine::Key key = engine::Key::None;
    float value = 1;
    float dragLength = 200;
};

// An action as authored in an action map.
struct InputActionDefinition {
    std::string name;
    InputActionType type = InputActionType::Button;
    std::vector<InputBinding> bindings;
};

// Waiting until actuated; then started and, at once, performed (an axis or vector action is
// performed again each time its value changes while actuated); cancelled when it stops being
// actuated, and waiting again. A disabled action hears nothing.
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// A named action of a player's action map, worked out from the devices every frame. Its
// callbacks are called in the frame's Input phase, after the event that changed it, through the
// engine's boundary (an exception is logged with the player input as context).
class InputAction {
public:
    explicit InputAction(InputActionDefinition definition);

    const std::string& Name() const { return definition_.name; }
    InputActionType Type() const { return definition_.type; }
    InputActionPhase Phase() const { return phase_; }
    bool Enabled() const { return phase_ != InputActionPhase::Disabled; }

    // The value as of the last event: 1 or 0 for a button, the axis value, or the vector.
    float ReadFloat() const { return value_.x; }
    Vector2 ReadVector2() const { return value_; }
    bool IsPressed() const { return actuated_; }
    // Whether it was actuated, or stopped being, in the engine's frame `frame`.
    bool WasPressedInFrame(std::int64_t frame) const { return pressedFrame_ == frame; }
    bool WasReleasedInFrame(std::int64_t frame) const { return releasedFrame_ == frame; }

    BindableEvent<const InputAction&> Started;
    BindableEvent<const InputAction&> Performed;
    BindableEvent<const InputAction&> Canceled;

    void Enable();
    // Cancels it first (in the engine's frame `frame`) if it is actuated.
    void Disable(std::int64_t frame, const Object* context);

    // Brings it in line with the devices, calling back on changes of phase or value.
    void Update(const DeviceState& devices, std::int64_t frame, const Object* context);

private:
    void Read(const DeviceState& devices, Vector2& value, bool& actuated) const;
    void Call(BindableEvent<const InputAction&>& event, const Object* context);
    void Cancel(std::int64_t frame, const Object* context);

    InputActionDefinition definition_;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    Vector2 value_;
    bool actuated_ = false;
    std::int64_t pressedFrame_ = -1;
    std::int64_t releasedFrame_ = -1;
};

}  // namespace engine
