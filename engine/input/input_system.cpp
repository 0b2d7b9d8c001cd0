/*
 * Gathers the frame's events from the sources into one list, records it, then plays it through the
 * devices, the overlay and the players event by event. The static Input calls read those same
 * devices: from a callback they show the state as of the event being applied, afterwards what the
 * whole frame left.
 */
#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/core/engine_core.h"
#include "engine/input/input_recording.h"
#include "engine/input/player_input.h"
#include "engine/input/pointer_overlay.h"

namespace engine {

InputSystem& InputSystem::Install(EngineCore& engine) {
    if (auto* system = engine.FindModule<InputSystem>()) return *system;
    return engine.AddModule<InputSystem>();
}

std::vector<PhaseSlot> InputSystem::Phases() const {
    return {{FramePhase::Input, 0}};
}

void InputSystem::RemoveSource(InputSource& source) {
    // Erasing destroys the source, so references to it dangle; one not owned here matches nothing.
    std::erase_if(sources_, [&](const auto& owned) { return owned.get() == &source; });
}

void InputSystem::UpdatePlayers(std::int64_t frame) {
    players_.ForEach([&](PlayerInput& player) { player.UpdateActions(devices_, frame); });
}

void InputSystem::ShowOverlay(const InputEvent& event) {
    if (!overlay_ || event.type == InputEvent::Type::KeyDown ||
        event.type == InputEvent::Type::KeyUp)
        return;
    const bool took = overlay_->OnPointerEvent(event);
    // Stored after Apply has reset pressTaken and before the players update, so actions never see
    // a taken press as theirs. Answers to moves and releases are dropped.
    if (event.type == InputEvent::Type::PointerDown) devices_.pointer.pressTaken = took;
}

void InputSystem::Run(FramePhase, EngineCore& engine) {
    const Clock& clock = engine.GetClock();
    events_.clear();
    for (const auto& source : sources_) source->Collect(clock, events_);
    // Empty frames are recorded too, as replay needs each time step.
    if (recorder_) recorder_->Record(clock.unscaledDeltaTime, events_);
    devices_.BeginFrame();
    // Players still get one update in a frame without events; with three events they get three,
    // all under the same frame number.
    if (events_.empty()) {
        UpdatePlayers(clock.frameCount);
        return;
    }
    for (const InputEvent& event : events_) {
        devices_.Apply(event);
        ShowOverlay(event);
        UpdatePlayers(clock.frameCount);
    }
}

namespace {
const InputSystem& Current() {
    // Installs on demand, so a query made before the module exists reads fresh devices.
    return InputSystem::Install(EngineCore::Current());
}
}  // namespace

bool Input::GetKey(Key key) {
    return Current().Keyboard().IsHeld(key);
}

bool Input::GetKeyDown(Key key) {
    return Current().Keyboard().WentDown(key);
}

bool Input::GetKeyUp(Key key) {
    return Current().Keyboard().WentUp(key);
}

bool Input::PointerPressed() {
    return Current().Pointer().pressed;
}

Vector2 Input::PointerPosition() {
    return Current().Pointer().position;
}

Vector2 Input::PointerDelta() {
    return Current().Pointer().delta;
}

}  // namespace engine
