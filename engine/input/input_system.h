#pragma once

#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/walk_list.h"
#include "engine/input/input_event.h"
#include "engine/input/input_state.h"

namespace engine {

class EngineCore;
class InputRecorder;
class PlayerInput;
class PointerOverlay;

// The engine's input module. At the start of every frame (its Input phase) it takes the events
// of every source in the order the sources were added, hands them to the recorder if one is
// attached, and applies them one by one to the pointer and the keyboard, handing each pointer
// event to the overlay (the user interface) and then bringing every enabled player input's
// actions up to date, so that a press and a release in one frame still start and cancel an
// action, and a press the overlay takes moves none.
class InputSystem : public EngineModule {
public:
    // Room for a frame's events as a finger or a bot makes them: a steady frame allocates
    // nothing, however late in a race the first of them comes.
    InputSystem() { events_.reserve(kFrameEvents); }

    // The engine's module, added on first use.
    static InputSystem& Install(EngineCore& engine);

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

    // A source the module owns from now on; it feeds every frame until removed.
    template <class S, class... Args>
    S& AddSource(Args&&... args) {
        auto source = std::make_unique<S>(std::forward<Args>(args)...);
        S& added = *source;
        sources_.push_back(std::move(source));
        return added;
    }
    void RemoveSource(InputSource& source);

    // Every frame's time step and events go to `recorder` (not owned; null detaches it).
    void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }

    // Pointer events go to `overlay` before the actions (not owned; null detaches it).
    void SetOverlay(PointerOverlay* overlay) { overlay_ = overlay; }
    PointerOverlay* Overlay() const { return overlay_; }

    const PointerState& Pointer() const { return devices_.pointer; }
    // The events of the current frame, in the order they were applied.
    const std::vector<InputEvent>& FrameEvents() const { return events_; }
    const KeyboardState& Keyboard() const { return devices_.keyboard; }

    void Add(PlayerInput& player) { players_.Add(player); }
    void Remove(PlayerInput& player) { players_.Remove(player); }

private:
    static constexpr std::size_t kFrameEvents = 16;

    void UpdatePlayers(std::int64_t frame);
    void ShowOverlay(const InputEvent& event);

    std::vector<std::unique_ptr<InputSource>> sources_;
    std::vector<InputEvent> events_;
    DeviceState devices_;
    WalkList<PlayerInput> players_;
    InputRecorder* recorder_ = nullptr;
    PointerOverlay* overlay_ = nullptr;
};

// The running engine's devices, as static calls (EngineCore::Current).
class Input {
public:
    static bool GetKey(Key key);
    // The key went down, or up, in this frame.
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // Whether the pointer is down, whatever took the press.
    static bool PointerPressed();
    // Screen pixels.
    static Vector2 PointerPosition();
    static Vector2 PointerDelta();
};

}  // namespace engine
