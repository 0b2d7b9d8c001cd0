/*
 * Keeps a set of live actions matching the assigned map. Lookups and updates go through Build
 * first, so a changed map takes effect at the next of them. Enabling joins the input module's
 * updates, and disabling leaves them before stopping the actions.
 */
#include "engine/input/player_input.h"

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/input/input_system.h"

namespace engine {

void PlayerInput::Build() {
    const InputActionMap* map = actions.Get();
    const ObjectId source = map ? map->Id() : ObjectId{};
    // Only the map's id is compared, so edits to the same map are not picked up. built_ tells
    // "never built" from "built without a map", which share the empty id.
    if (built_ && source == builtFrom_) return;
    built_ = true;
    builtFrom_ = source;
    // Destroys the old actions: pointers from FindAction and ActionAt do not outlive a change of
    // map.
    actions_.clear();
    if (!map) return;
    for (const InputActionDefinition& definition : map->actions) {
        actions_.push_back(std::make_unique<InputAction>(definition));
        // A map swapped in while the component is enabled gets no new OnEnable, so its actions
        // start here.
        if (IsActiveAndEnabled()) actions_.back()->Enable();
    }
}

InputAction* PlayerInput::FindAction(std::string_view name) {
    Build();
    for (const auto& action : actions_) {
        if (action->Name() == name) return action.get();
    }
    return nullptr;
}

std::size_t PlayerInput::ActionCount() {
    Build();
    return actions_.size();
}

InputAction& PlayerInput::ActionAt(std::size_t index) {
    Build();
    // Throws std::out_of_range for an index past the end.
    return *actions_.at(index);
}

void PlayerInput::UpdateActions(const DeviceState& devices, std::int64_t frame) {
    Build();
    // By index: a callback may disable this component, which only flags the actions.
    for (std::size_t i = 0; i < actions_.size(); ++i) actions_[i]->Update(devices, frame, this);
}

void PlayerInput::OnEnable() {
    Build();
    for (const auto& action : actions_) action->Enable();
    InputSystem::Install(GetEngine()).Add(*this);
}

void PlayerInput::OnDisable() {
    if (auto* system = GetEngine().FindModule<InputSystem>()) system->Remove(*this);
    const std::int64_t frame = GetEngine().GetClock().frameCount;
    // No Build first: the actions to stop are those already running, even if the map has changed
    // since.
    for (std::size_t i = 0; i < actions_.size(); ++i) actions_[i]->Disable(frame, this);
}

ENGINE_REGISTER_TYPE(PlayerInput, "PlayerInput") {
    type.Field("actions", &PlayerInput::actions);
}

}  // namespace engine
