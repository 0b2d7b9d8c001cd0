#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/input/input_action.h"
#include "engine/input/input_action_map.h"

namespace engine {

struct DeviceState;

// A player's actions: made from its action map when first asked for, enabled while the
// component is, and brought up to date by the engine's input module at the start of every frame.
class PlayerInput : public Component {
public:
    Ref<InputActionMap> actions;

    // The action of that name; null when the map has none (or there is no map).
    InputAction* FindAction(std::string_view name);
    std::size_t ActionCount();
    InputAction& ActionAt(std::size_t index);

    // Called by the input module, after each event of the frame.
    void UpdateActions(const DeviceState& devices, std::int64_t frame);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();

    ObjectId builtFrom_;
    bool built_ = false;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

}  // namespace engine
